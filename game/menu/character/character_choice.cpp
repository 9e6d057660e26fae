// SPDX-License-Identifier: MIT
#include "game/menu/character/character_choice.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/player_cursor.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/matchmaker/start_game_manager.hpp"
#include "game/menu/main_menu/main_menu_handler.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/menu/ui/buttons.hpp"
#include "game/services/logger.hpp"
#include "schema/lobby_state.hpp"

namespace Brindlecove {

using Matchmaker::MatchmakerManager;
using UI::ModalManager;

// Drives the lobby's character screens from shared lobby state: one component moves a client to
// the character screen, one places the badges and the start button, and one shows names on two
// labels with a switch action. Activation, state changes and reconnects all lead to the same
// refresh methods, which rebuild what is shown from the whole state instead of applying single
// changes. Little is kept between calls: the pending screen change, the last member count and the
// running switch. Each guards against acting twice on one event.
void ChooseCharacterScreenChanger::OnLobbyActivated(Schema::LobbyState& state)
{
    TryChangeScreen(state);
    if (auto* start = _startGameManager.Get())
        start->Activate(_isHost);
}

void ChooseCharacterScreenChanger::OnLobbyStateChange(Schema::LobbyState& state) { TryChangeScreen(state); }

void ChooseCharacterScreenChanger::OnLobbyReconnect(Schema::LobbyState& state) { TryChangeScreen(state); }

void ChooseCharacterScreenChanger::OnDisable()
{
    // Stopping the sequence keeps a wait begun on this screen from changing the menu after the
    // screen was left. The handle then goes back to its empty initial state, so the next
    // activation can start a new wait.
    LobbyListener::OnDisable();
    _changeScreenHandle.Stop();
    _changeScreenHandle = {};
}

void ChooseCharacterScreenChanger::TryChangeScreen(Schema::LobbyState& state)
{
    // With one member nothing starts; the second one starts the wait. State changes that arrive
    // during the wait neither restart it nor add another.
    if (state.players().Count() <= 1 || _changeScreenHandle.IsRunning())
        return;
    _changeScreenHandle = StartSequence(ChangeScreenAfterWait());
}

Core::Sequence ChooseCharacterScreenChanger::ChangeScreenAfterWait()
{
    co_await Core::WaitSeconds{_waitTime};
    // The screen change deactivates this component, which stops this
    // sequence: take the menu first.
    Core::Handle<MainMenuHandler> menu = _mainMenuHandler;
    if (auto* m = menu.Get())
        m->GoToChooseCharacter();
}

void ChooseCharacterController::OnLobbyActivated(Schema::LobbyState& state) { Refresh(state); }
void ChooseCharacterController::OnLobbyStateChange(Schema::LobbyState& state) { Refresh(state); }
void ChooseCharacterController::OnLobbyReconnect(Schema::LobbyState& state) { Refresh(state); }

void ChooseCharacterController::Refresh(Schema::LobbyState& state)
{
    // The departure check comes first, and the badges are refreshed even when it has just sent the
    // player back to the co-op menu.
    CheckDeparture(state);
    UpdateBadges(state);
}

void ChooseCharacterController::CheckDeparture(Schema::LobbyState& state)
{
    const int count = static_cast<int>(state.players().Count());
    const bool someoneLeft = count < _numberOfPlayers;
    // The new count is stored before the menu and the alert are touched, so one departure is
    // reported once: going from 2 to 1 alerts, and the next refresh compares 1 with 1 and stays
    // quiet. The count starts at 0, so the first refresh can't look like a departure.
    _numberOfPlayers = count;
    if (!someoneLeft)
        return;
    if (auto* menu = _mainMenuHandler.Get())
        menu->GoToPlayCoop();
    ModalManager::Alert("Other player left the lobby.");
}

void ChooseCharacterController::UpdateBadges(Schema::LobbyState& state)
{
    // Holds only if no visited member is unready; one unready member turns it off for the rest of
    // the loop.
    bool allReady = true;
    bool amHost = false;
    bool amGuest = false;
    const std::string own = OwnSessionId();
    for (auto [key, member] : state.players()) {
        allReady = allReady && member.ready();
        PlayerCursor* badge = member.host() ? _hostCursor.Get() : _guestCursor.Get();
        if (badge != nullptr) {
            badge->Initialize(member);
            // The choice is matched by exact text. A member with no choice, or whose side has no
            // anchor object, gets the badge in the middle.
            const std::string character = member.character().value_or("");
            if (character == "Ally" && _cursorLeft.IsValid())
                badge->MoveLeft(_cursorLeft->GetTransform().LocalPosition());
            else if (character == "OldDog" && _cursorRight.IsValid())
                badge->MoveRight(_cursorRight->GetTransform().LocalPosition());
            else
                badge->MoveToMiddle();
        }
        // While this client's session id is still empty no member counts as its own, so neither
        // the start button nor the waiting notice is shown.
        const bool mine = !own.empty() && member.sessionId().value_or("") == own;
        if (member.host())
            amHost = mine;
        else
            amGuest = amGuest || mine;
    }
    if (auto* notice = _waitingForHost.Get())
        notice->SetActive(amGuest);
    if (auto* button = _startGameButton.Get()) {
        button->GetGameObject().SetActive(amHost);
        // The server seats each detective once: no start while both badges
        // stand on one side.
        button->SetEnabled(allReady && !Matchmaker::StartGameManager::BothChoseOneDetective(state));
    }
}

void ChooseCharacter::UpdateLabels()
{
    auto* oldDog = playerNicknameOldDogLabel.Get();
    auto* ally = playerNicknameAllyLabel.Get();
    // Both labels are cleared before anything is filled in, so a name doesn't stay on its old side
    // after a switch, and outside a lobby both stay blank.
    if (oldDog)
        oldDog->SetText("");
    if (ally)
        ally->SetText("");
    auto* state = CurrentState();
    if (state == nullptr)
        return;
    const std::string own = OwnSessionId();
    for (auto [key, member] : state->players()) {
        std::string text = member.name().value_or("");
        if (!own.empty() && member.sessionId().value_or("") == own)
            text += " (You)";
        // Any value other than OldDog, an unset choice included, goes to the Ally label.
        auto* label = member.character().value_or("") == "OldDog" ? oldDog : ally;
        if (label)
            label->SetText(text);
    }
}

namespace {

// Takes a handle instead of a plain pointer because the screen may be gone when the command
// finishes; the label update is then skipped, but the loading modal is still closed. The failure
// path closes that modal before it opens the alert.
Core::Task<> RunSwitch(Core::Handle<ChooseCharacter> screen)
{
    ModalManager::Loading("Switching characters");
    try {
        co_await Network::MatchmakerCommands::SwitchRoomsPlayerCommand();
        if (auto* s = screen.Get())
            s->UpdateLabels();
        ModalManager::CloseLoading(false);
    } catch (const std::exception& error) {
        ModalManager::CloseLoading(false);
        ModalManager::Alert("An error occurred while switching characters, please try again");
        Logger::Exception("An error occurred while switching characters, please try again", error,
                          ExceptionSeverity::Error);
    }
}

} // namespace

void ChooseCharacter::SwitchCharacter()
{
    // A press is ignored while an earlier switch is still running, so the task stored below only
    // ever replaces an empty or finished one.
    if (!MatchmakerManager::IsInLobby() || (_switching.IsValid() && !_switching.IsDone()))
        return;
    _switching = RunSwitch(Core::Handle<ChooseCharacter>(this));
}

} // namespace Brindlecove
