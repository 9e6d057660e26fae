// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/task.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove {
class LevelSwitcher;
class ToggledAnimation;
} // namespace Brindlecove
namespace Brindlecove::Animation {
class Timeline;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Music {
class AudioSourceFader;
}

namespace Brindlecove::Cutscenes {

// One illustrated panel of a cutscene: a timeline that animates it and the
// images with their own effect sequences.
class Cutscene final : public Core::Component {
public:
    Core::Handle<Effects::EffectSequence> fadeOutFeedback;
    Core::Handle<Animation::Timeline> timeline;
    Core::Handle<Core::GameObject> images;

    // Jumps every animation of the panel to its end.
    void SkipCutscene();
    // Ends when the panel's fade-out has finished (at once without one).
    Core::Sequence FadeOut();
};

// The continue arrow: its colour tween fades it in when shown, and it takes
// clicks only then.
class CutsceneArrow final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<ToggledAnimation> animation;
    Core::Event<> onClick;

    void Show();
    void Hide();
    [[nodiscard]] bool IsClickable() const noexcept { return _clickable; }
    void OnPointerClick(const Input::PointerEventData& data) override;

private:
    bool _clickable = false;
};

// The panel player of a cutscene scene: panels follow each other when their
// animations end; a click skips the running one (not within 2 s of the last
// arrow click); after the last one the arrow is shown, or the scene is left.
class ClickToAdvance final : public Core::Component {
public:
    static constexpr int HookedPanels = 7;
    // A skip right after advancing would skip the panel the player has not seen.
    static constexpr double SkipGuardSeconds = 2.0;
    static constexpr double PanelStartDelaySeconds = 0.5;

    std::vector<Core::Handle<Cutscene>> scenes;
    Core::Handle<Core::GameObject> fader;
    Core::Handle<CutsceneArrow> arrowAnimation;
    Core::Handle<LevelSwitcher> levelSwitcher;
    Core::Handle<Core::GameObject> clickArea;
    Core::Handle<Music::AudioSourceFader> audioSourceFader;
    bool showArrow = false;
    std::array<Core::Event<>, HookedPanels> onSceneStartEvent;
    std::array<Core::Handle<Effects::EffectSequence>, HookedPanels> onSceneStartFeedback;

    void SkipAnimation();
    void Forward();
    void MoveToNextLevel();
    void OnSceneAnimationCompleted();
    void ShowArrow();
    void HideArrow();

    [[nodiscard]] int CurrentScene() const noexcept { return currentScene; }
    [[nodiscard]] bool SceneAnimationPlaying() const noexcept { return sceneAnimationPlaying; }
    [[nodiscard]] bool CanSkipAnimation() const noexcept { return _canSkipAnimation; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartFirstPanel();
    void PlayHooks(int panel);
    Core::Sequence Advance(int previous, int next);
    Core::Sequence StartPanel(int panel);
    Core::Sequence AllowSkipLater();

    bool sceneAnimationPlaying = true;
    int currentScene = 0;
    bool _canSkipAnimation = true;
    Core::Subscription _revealed;
    Core::Subscription _arrowClick;
    Core::SequenceHandle _skipGuard;
};

// On each animated image of a panel: prepares its effect sequence once to
// play whenever the image is activated, then hides the image.
class InitializeCutsceneFeedbacks final : public Core::Component {
public:
    Core::Handle<Effects::EffectSequence> feedbacks;
    [[nodiscard]] bool Initialized() const noexcept { return initialized; }

protected:
    void Awake() override;
    void OnEnable() override;

private:
    void Initialize();
    bool initialized = false;
};

} // namespace Brindlecove::Cutscenes
