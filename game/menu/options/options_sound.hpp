// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Audio {
class SoundManager;
class SoundManagerComponent;
} // namespace Brindlecove::Audio

namespace Brindlecove::UI {

class Slider;

// The sound block of the options screen: volumes change at once and are
// stored through the sound manager at most once per second of slider
// movement, one second after the last movement.
class OptionsSound final : public Core::Component {
public:
    static constexpr double SaveDelaySeconds = 1.0;

    Core::Handle<Slider> musicVolumeSlider;
    Core::Handle<Slider> sfxVolumeSlider;

    void SetMusicVolume(float volume);
    void SetSfxVolume(float volume);

    // Identifier of the latest pending save (0: none made yet).
    [[nodiscard]] std::uint64_t LastSaveGuid() const noexcept { return *lastSoundManagerSaveGuid; }

protected:
    void OnEnable() override;

private:
    [[nodiscard]] Audio::SoundManager* Manager() const;
    void ScheduleSave();

    Core::Handle<Audio::SoundManagerComponent> soundManager;
    // Shared with the pending saves, which outlive the screen.
    std::shared_ptr<std::uint64_t> lastSoundManagerSaveGuid = std::make_shared<std::uint64_t>(0);
};

} // namespace Brindlecove::UI
