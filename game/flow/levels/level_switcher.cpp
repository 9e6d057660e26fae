// SPDX-License-Identifier: MIT
#include "game/flow/levels/level_switcher.hpp"

#include <memory>

#include "engine/animation/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/input/pointer_target.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/command.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove {

namespace {

// Keeps a scene under a cover until all players in the room are reported in it, then reveals it,
// and covers it again on the way out. Connecting reports this scene's name, and later room state
// changes recheck the players' level names until the showLevel trigger can fire. Leaving starts
// with the hideLevel trigger; the end event of that fade then loads the next level or unloads this
// scene. The animator's events thus drive the second half of both paths, while _isLevelVisible
// keeps a finished reveal from starting over.
void ReturnToMainMenu()
{
    if (Player* player = Player::localPlayer()) {
        player->ReturnToMainMenu();
        return;
    }
    // Without a local player the room is left directly, and nothing here waits for the result.
    auto leaving = Network::NetworkManager::Leave();
    (void)leaving;
}

} // namespace

const std::string& LevelSwitcher::SceneName() const noexcept { return GetGameObject().GetScene().Name(); }

void LevelSwitcher::ListenToCover()
{
    Animation::Animator* animator = mainAnimator.Get();
    // The connection check lets OnEnable call this every time without subscribing twice. With no
    // animator yet, nothing is marked as connected, so the next enable tries again.
    if (animator == nullptr || _animationEvents.IsConnected())
        return;
    // Every change of the cover's state, also Play(Covered) on a reveal
    // attempt, decides whether the level beneath takes clicks.
    _coverStates = animator->OnStateEntered().Subscribe([this](const std::string&) {
        BlockClicksWhileCovered();
        ShowWaitingNotice();
    });
    // The subscription only tells of states entered from now on, so the present one is applied by
    // hand.
    BlockClicksWhileCovered();
    ShowWaitingNotice();
    // The cover's clip events are how its animations end the reveal and the cover-up.
    _animationEvents = animator->OnAnimationEvent().Subscribe([this](const std::string& function) {
        if (function == ShowCompletedEvent)
            OnShowLevelCompleted();
        else if (function == FadeInCompletedEvent)
            OnFadeInCompleted();
    });
}

void LevelSwitcher::BlockClicksWhileCovered()
{
    Input::PointerTarget* blocker = coverClickBlocker.Get();
    if (blocker == nullptr)
        return;
    // Before its first state the animator draws the cover's initial pose: covered too.
    const Animation::Animator* animator = mainAnimator.Get();
    // Covering, Hidden and a missing animator all count as not revealed, so the blocker stays on
    // for them.
    const bool revealed =
        animator != nullptr && (animator->IsInState(RevealingState) || animator->IsInState(RevealedState));
    blocker->SetEnabled(!revealed);
}

void LevelSwitcher::ShowWaitingNotice()
{
    Core::GameObject* notice = waitingNotice.Get();
    if (notice == nullptr)
        return;
    // Only on a cover that is fully on: never over a reveal or a cover-up.
    const Animation::Animator* animator = mainAnimator.Get();
    // Unlike the click blocker, this leaves out Hidden and Covering: a player on the way out is
    // not told to wait for a partner.
    const bool covered = animator == nullptr || animator->CurrentState().empty() || animator->IsInState(CoveredState);
    notice->SetActive(_waitingForPartner && covered);
}

void LevelSwitcher::OnDestroy()
{
    // OnDisable leaves these two connected, so they end here; their handlers capture this object.
    _animationEvents.Unsubscribe();
    _coverStates.Unsubscribe();
}

void LevelSwitcher::OnEnable()
{
    // Also here: the animator may be set after the switcher woke.
    ListenToCover();
    // When the room was joined before this object was enabled, the connect event has already
    // passed, so the steps run at once.
    if (Network::NetworkManager::IsInRoom())
        ConnectSteps();
    _connect = Network::NetworkManager::OnConnect().Subscribe([this] { ConnectSteps(); });
    _disconnect = Network::NetworkManager::OnDisconnect().Subscribe([this] { DisconnectSteps(); });
}

void LevelSwitcher::OnDisable()
{
    DisconnectSteps();
    _connect.Unsubscribe();
    _disconnect.Unsubscribe();
}

void LevelSwitcher::ConnectSteps()
{
    Rooms::Room* room = Network::NetworkManager::Room();
    Schema::GameState* state = Network::NetworkManager::State();
    if (room == nullptr || state == nullptr)
        return;
    // A reconnection brings a new tree; the old one's handlers go with it.
    _stateChange.Unsubscribe();
    // The exchange empties the member before the call, so the same detach function cannot run
    // twice.
    if (auto detach = std::exchange(_onRemoveDetach, {}))
        detach();

    // This first attempt also puts the cover on. The report goes out last, when the state handler
    // is already in place to react to the change it causes.
    ShowLevelIfPossible();
    _stateChange = room->OnStateChange([this](Rooms::SyncRoot&, bool) { OnStateChanged(); });
    _onRemoveDetach = state->players().OnRemove([this](const std::string&, Schema::GamePlayer&) { OnPlayerRemoved(); });
    Network::Command::PlayerCommands::MovedToLevelPlayerCommand(SceneName());
}

void LevelSwitcher::DisconnectSteps()
{
    _stateChange.Unsubscribe();
    // The function is taken out in either case but called only while in a room; otherwise it is
    // dropped without touching the player map.
    auto detach = std::exchange(_onRemoveDetach, {});
    if (detach && Network::NetworkManager::IsInRoom())
        detach();
}

void LevelSwitcher::ShowLevelIfPossible()
{
    // Once the level is visible, further state changes stop here; without this check each one
    // would throw the cover back on.
    if (_isLevelVisible || !Network::NetworkManager::IsInRoom())
        return;
    const Schema::GameState* state = Network::NetworkManager::State();
    const std::string& scene = SceneName();
    if (state == nullptr || scene.empty())
        return;
    Animation::Animator* animator = mainAnimator.Get();
    if (animator != nullptr)
        animator->Play(CoveredState, 0.0f);
    // The own entry catches up with the report a round trip later: only a
    // partner elsewhere is worth the notice.
    const Rooms::Room* room = Network::NetworkManager::Room();
    const std::string own = room != nullptr ? room->SessionId() : std::string();
    bool everyoneHere = true;
    _waitingForPartner = false;
    // Say this scene is Level2. If the own entry still says Level1 and the partner's says Level2,
    // the cover stays on without a notice; the other way round, the notice appears. An empty
    // player map counts as everyone here.
    for (const auto& [key, player] : state->players()) {
        if (player.level() == scene)
            continue;
        everyoneHere = false;
        _waitingForPartner = _waitingForPartner || key != own;
    }
    if (!everyoneHere) {
        ShowWaitingNotice();
        return;
    }
    // Set even when there is no animator, so IsLevelVisible reports that all players have arrived,
    // not that the fade has ended.
    _isLevelVisible = true;
    _waitingForPartner = false;
    ShowWaitingNotice();
    if (animator != nullptr)
        animator->SetTrigger(ShowTrigger);
}

void LevelSwitcher::OnStateChanged()
{
    const Schema::GameState* state = Network::NetworkManager::State();
    if (state == nullptr)
        return;
    // The room's own level has to name this scene before the players are checked. When it names
    // another, the flag is cleared, so a later return to this scene goes through cover and reveal
    // again.
    if (state->level() == SceneName())
        ShowLevelIfPossible();
    else
        _isLevelVisible = false;
}

void LevelSwitcher::OnPlayerRemoved()
{
    const Schema::GameState* state = Network::NetworkManager::State();
    // With two or more entries in the map the game goes on; with one or none this player is alone
    // and gets the alert.
    if (!Network::NetworkManager::IsInRoom() || !shouldReturnToMainMenuIfOtherPlayerLeft || state == nullptr ||
        state->players().Count() > 1)
        return;
    // A scene of its own that ends at the main menu (the outro) takes this
    // player there by its own last arrow: the partner who left read it
    // faster. An alert here would only cover that arrow and swallow its
    // clicks, so the one still reading gets to finish.
    if (_cutsceneLoadingMode == CutsceneLoadingMode::Solo && nextLevel == LoadableLevel::MainMenu)
        return;
    UI::ModalManager::Alert(OtherPlayerLeftAlert, [] { ReturnToMainMenu(); });
}

void LevelSwitcher::MoveToNextLevel()
{
    // Only starts the fade. The actual leaving waits for the clip's end event, which calls
    // OnFadeInCompleted.
    if (Animation::Animator* animator = mainAnimator.Get())
        animator->SetTrigger(HideTrigger);
}

void LevelSwitcher::MoveToLevel(LoadableLevel level)
{
    // Has to be stored before the fade ends, because OnFadeInCompleted reads it then, and only in
    // Solo mode.
    nextLevel = level;
    MoveToNextLevel();
}

void LevelSwitcher::OnShowLevelCompleted() { OnShowLevelCompletedCallback.Invoke(); }

void LevelSwitcher::OnFadeInCompleted()
{
    if (_cutsceneLoadingMode == CutsceneLoadingMode::Solo) {
        if (nextLevel != LoadableLevel::MainMenu) {
            if (Player* player = Player::localPlayer())
                player->MoveToLevel(nextLevel);
        } else {
            ReturnToMainMenu();
        }
        return;
    }
    if (Cutscenes::CutsceneLoader* loader = Cutscenes::CutsceneLoader::Instance())
        loader->InitFadeOut();
    // A copy, because SceneName() refers to a string of the scene that is unloaded at the end.
    const std::string own = SceneName();
    std::string report = own;
    // With Cutscene2 loaded over Level1, the report becomes Level1, which is what lets the others'
    // checks see this player back. If no other scene is loaded, the own name is reported.
    for (const Core::Scene* scene : GetEngine().Scenes().LoadedScenes())
        if (scene->Name() != own) {
            report = scene->Name();
            break;
        }
    Network::Command::PlayerCommands::MovedToLevelPlayerCommand(report);
    GetEngine().Scenes().UnloadScene(own);
}

void LevelSwitcher::BuildCoverAnimator(Animation::Animator& animator, float seconds)
{
    using Animation::AnimatedProperty;
    // The event sits at the clip's full length. With seconds at 0.5, a reveal goes from alpha 1 to
    // 0, is at 0.5 after 0.25 s, and fires its event at 0.5 s.
    auto clip = [seconds](const char* name, float from, float to, const char* event) {
        auto made = std::make_shared<Animation::AnimationClip>();
        made->name = name;
        made->length = seconds;
        made->curves.push_back({"", AnimatedProperty::ColorA, Animation::AnimationCurve::Linear(0.0f, from, seconds, to)});
        if (event != nullptr)
            made->events.push_back({seconds, event});
        return made;
    };
    auto still = [](const char* name, float alpha) {
        auto made = std::make_shared<Animation::AnimationClip>();
        made->name = name;
        made->curves.push_back({"", AnimatedProperty::ColorA, Animation::AnimationCurve::Constant(0.0f, 0.1f, alpha)});
        return made;
    };
    animator.AddState({CoveredState, still(CoveredState, 1.0f)}, true);
    animator.AddState({RevealingState, clip(RevealingState, 1.0f, 0.0f, ShowCompletedEvent)});
    animator.AddState({RevealedState, still(RevealedState, 0.0f)});
    animator.AddState({"Covering", clip("Covering", 0.0f, 1.0f, FadeInCompletedEvent)});
    // Looks the same as Covered, but the separate name tells a scene being left from one waiting
    // to be shown.
    animator.AddState({"Hidden", still("Hidden", 1.0f)});
    animator.AddTrigger(ShowTrigger);
    animator.AddTrigger(HideTrigger);
    animator.AddTransition({"*", RevealingState, {{Animation::AnimatorCondition::Kind::Trigger, ShowTrigger}}});
    // Revealing and Covering need no trigger to move on to their still states, so the cover holds
    // its final alpha after the fade.
    animator.AddTransition({RevealingState, RevealedState, {}, true, 1.0f});
    animator.AddTransition({"*", "Covering", {{Animation::AnimatorCondition::Kind::Trigger, HideTrigger}}});
    animator.AddTransition({"Covering", "Hidden", {}, true, 1.0f});
}

} // namespace Brindlecove
