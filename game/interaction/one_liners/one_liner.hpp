// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/single_instance.hpp"
#include "engine/core/task.hpp"
#include "game/interaction/one_liners/one_liner_keys.hpp"

namespace Brindlecove::Audio {
class AudioClip;
}
namespace Brindlecove::Core {
class GameObject;
class Scene;
} // namespace Brindlecove::Core

namespace Brindlecove::OneLiners {

class OneLinerHandler;

struct ClipEntry {
    OneLinerKeys key;
    std::shared_ptr<Audio::AudioClip> clip;
};

// The local detective's spoken lines: a voice clip and a speech bubble with
// the translated text, shown for the clip's length plus a pause. At most one
// bubble at a time. One service at a time; a second destroys its object.
class OneLiner final : public Core::SingleInstance<OneLiner> {
public:
    // Makes the bubble overlay in a scene; the object must carry a
    // OneLinerHandler. Empty: MakeDefaultSpeechBubble.
    using BubbleTemplate = std::function<Core::GameObject&(Core::Scene&)>;
    BubbleTemplate speechBubbleCanvasTemplate;
    // The resource folder "OneLiners" (settings; read when the service wakes).
    std::filesystem::path clipFolder = "OneLiners";

    // Finishes when the line's time is over, or at once when the request is
    // dropped or the key has no clip. Without a service it finishes at once.
    static Core::Task<> Say(OneLinerKeys speechKey, int timeoutDelay, bool ignoreIfAlreadyPlaying);

    // The bubble on screen, or nullptr.
    [[nodiscard]] static OneLinerHandler* VisibleOneLiner() noexcept;
    [[nodiscard]] const std::vector<ClipEntry>& VoiceClips() const noexcept { return _voiceClips; }
    // Appends a clip as if it had been found in the folder (tools, tests).
    void AddClip(OneLinerKeys key, std::shared_ptr<Audio::AudioClip> clip);

    // A text, a voice and a rounded panel behind the text, top centre.
    static Core::GameObject& MakeDefaultSpeechBubble(Core::Scene& scene);
    // Sizes the bubble and names its speaker as the accessibility settings say.
    static void ApplySubtitleSettings(Core::GameObject& bubble, OneLinerKeys key);

protected:
    void OnInstanceAwake() override;

private:
    OneLinerHandler& ShowBubble(OneLinerKeys key, int milliseconds, const std::shared_ptr<Audio::AudioClip>& clip);
    static Core::Task<> Wait(int milliseconds);

    Core::Handle<OneLinerHandler> _visibleOneLiner;
    std::vector<ClipEntry> _voiceClips;
};

} // namespace Brindlecove::OneLiners
