// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"

namespace Brindlecove::Audio {
class AudioClip;
class AudioSource;
} // namespace Brindlecove::Audio
namespace Brindlecove::L10n {
class LocalizedText;
}

namespace Brindlecove::OneLiners {

// One speech bubble. Its voice belongs to it, so removing the bubble stops
// the sound.
class OneLinerHandler final : public Core::Component {
public:
    // Settings; without them the components on the same object are used.
    Core::Handle<Audio::AudioSource> audioSource;
    Core::Handle<L10n::LocalizedText> translator;

    void SetText(const std::string& key);
    // Removes the bubble after `ms` milliseconds of real time.
    void HideAfter(int ms);
    void PlayClip(std::shared_ptr<Audio::AudioClip> clip);
    // Silences and removes the bubble at once.
    void Hide();
    [[nodiscard]] bool IsHidden() const noexcept { return _hidden; }

protected:
    void Awake() override;

private:
    Core::Sequence HideLater(int ms);
    bool _hidden = false;
    Core::SequenceHandle _hideLater;
};

} // namespace Brindlecove::OneLiners
