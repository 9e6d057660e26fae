// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove {
class ControlsBlocker;
}
namespace Brindlecove::Core {
class Scene;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Cutscenes {

// The overlay that covers the level while a cutscene is loaded on top of it.
class CutsceneFadeInOut final : public Core::Component {
public:
    Core::Handle<Effects::EffectSequence> _fadeInFeedback;
    Core::Handle<Effects::EffectSequence> _fadeOutFeedback;
    Core::Handle<Effects::EffectSequence> _loadingCompleteFeedback;

    void Init(Core::Handle<ControlsBlocker> controlsBlocker);
    // Sets the first image fade of the sequence to `seconds` and plays it.
    void FadeIn(float seconds);
    void FadeOut(float seconds);
    void LoadingComplete();
    // The end of the fade-out sequence removes the overlay.
    void DestroyOnComplete();

    // A black full-screen overlay whose fade-out ends in DestroyOnComplete.
    static Core::GameObject& MakeDefault(Core::Scene& scene);

protected:
    void OnDestroy() override;

private:
    Core::Handle<ControlsBlocker> _controlsBlocker;
};

} // namespace Brindlecove::Cutscenes
