// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "game/flow/player/loadable_level.hpp"
#include "rooms/client/subscription.hpp"

namespace Brindlecove::Animation {
class Animator;
}
namespace Brindlecove::Render {
class RendererComponent;
}
namespace Brindlecove::Input {
class PointerTarget;
}

namespace Brindlecove {

enum class CutsceneLoadingMode : int {
    // Loaded on top of a running level by the cutscene loader, removed at its end.
    WithinGameplay = 0,
    // The only scene; at its end the next scene replaces it.
    Solo = 1,
};

// One per scene: keeps the scene covered until every player of the game
// room has reported it, reports it itself, and leaves it at the end.
class LevelSwitcher final : public Core::Component {
public:
    static constexpr const char* ShowTrigger = "showLevel";
    static constexpr const char* HideTrigger = "hideLevel";
    // The animator's states and the clip events that end them.
    static constexpr const char* CoveredState = "Covered";
    static constexpr const char* RevealingState = "Revealing";
    static constexpr const char* RevealedState = "Revealed";
    static constexpr const char* ShowCompletedEvent = "OnShowLevelCompleted";
    static constexpr const char* FadeInCompletedEvent = "OnFadeInCompleted";
    static constexpr const char* OtherPlayerLeftAlert = "Other player left, returning to main menu";

    // A partner who leaves sends this player to the main menu too, after an
    // alert; never in a Solo scene whose nextLevel is the main menu anyway.
    bool shouldReturnToMainMenuIfOtherPlayerLeft = true;
    CutsceneLoadingMode _cutsceneLoadingMode = CutsceneLoadingMode::WithinGameplay;
    // The level that follows a Solo scene.
    LoadableLevel nextLevel = LoadableLevel::MainMenu;
    // The cover: "showLevel" fades it away, "hideLevel" fades it in.
    Core::Handle<Animation::Animator> mainAnimator;
    // Optional: a target over the whole level at the cover's layer. It takes
    // the clicks while the cover is on (Covered, Covering, Hidden), so a
    // player waiting for the partner cannot turn the view or act on a prop
    // behind it; from the start of the reveal the level takes them. Whatever
    // is drawn above the cover (the in-game menu, the modals) keeps its clicks.
    Core::Handle<Input::PointerTarget> coverClickBlocker;
    // Optional: "Waiting for your partner…", shown on the cover while it
    // stays on because a partner has not reached this scene yet, so the first
    // player in does not face a blank screen.
    Core::Handle<Core::GameObject> waitingNotice;
    Core::Event<> OnShowLevelCompletedCallback;

    void MoveToNextLevel();
    void MoveToLevel(LoadableLevel level);
    void OnFadeInCompleted();
    void OnShowLevelCompleted();
    [[nodiscard]] bool IsLevelVisible() const noexcept { return _isLevelVisible; }
    [[nodiscard]] bool IsWaitingForPartner() const noexcept { return _waitingForPartner; }
    [[nodiscard]] const std::string& SceneName() const noexcept;

    // A cover animator for `cover` (a full-screen renderer): Covered, then
    // "showLevel" fades it out over `seconds` and calls OnShowLevelCompleted,
    // "hideLevel" fades it in and calls OnFadeInCompleted.
    static void BuildCoverAnimator(Animation::Animator& animator, float seconds);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void ListenToCover();
    void BlockClicksWhileCovered();
    void ShowWaitingNotice();
    void ConnectSteps();
    void DisconnectSteps();
    void ShowLevelIfPossible();
    void OnStateChanged();
    void OnPlayerRemoved();

    bool _isLevelVisible = false;
    bool _waitingForPartner = false;
    std::function<void()> _onRemoveDetach;
    Rooms::Subscription _stateChange;
    Core::Subscription _connect;
    Core::Subscription _disconnect;
    Core::Subscription _animationEvents;
    Core::Subscription _coverStates;
};

} // namespace Brindlecove
