// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/task.hpp"
#include "game/menu/lobby/lobby_listener.hpp"

namespace Brindlecove::Matchmaker {
class StartGameManager;
}
namespace Brindlecove::Render {
class TextRenderer;
}
namespace Brindlecove::UI {
class ButtonWithIcon;
}

namespace Brindlecove {

class MainMenuHandler;
class PlayerCursor;

// On both waiting screens: once a second member is in the lobby, waits a
// moment and moves this client to the character screen; also switches the
// game-start orchestration on in this client's role.
class ChooseCharacterScreenChanger final : public LobbyListener {
public:
    Core::Handle<MainMenuHandler> _mainMenuHandler;
    Core::Handle<Matchmaker::StartGameManager> _startGameManager;
    bool _isHost = false;
    float _waitTime = 1.0f;
    Core::SequenceHandle _changeScreenHandle;

    [[nodiscard]] bool IsChangePending() const noexcept { return _changeScreenHandle.IsRunning(); }

protected:
    void OnLobbyActivated(Schema::LobbyState& state) override;
    void OnLobbyStateChange(Schema::LobbyState& state) override;
    void OnLobbyReconnect(Schema::LobbyState& state) override;
    void OnDisable() override;

private:
    void TryChangeScreen(Schema::LobbyState& state);
    Core::Sequence ChangeScreenAfterWait();
};

// The badge screen: one badge per member placed by its choice, and the
// host's start button, usable once every member is ready.
class ChooseCharacterController final : public LobbyListener {
public:
    Core::Handle<MainMenuHandler> _mainMenuHandler;
    Core::Handle<PlayerCursor> _hostCursor;
    Core::Handle<PlayerCursor> _guestCursor;
    // Their local positions are where a badge sits on the Ally and the OldDog side.
    Core::Handle<Core::GameObject> _cursorLeft;
    Core::Handle<Core::GameObject> _cursorRight;
    Core::Handle<UI::ButtonWithIcon> _startGameButton;
    // Shown to the guest in the start button's place: the host starts.
    Core::Handle<Core::GameObject> _waitingForHost;
    int _numberOfPlayers = 0;

protected:
    void OnLobbyActivated(Schema::LobbyState& state) override;
    void OnLobbyStateChange(Schema::LobbyState& state) override;
    void OnLobbyReconnect(Schema::LobbyState& state) override;

private:
    void Refresh(Schema::LobbyState& state);
    void CheckDeparture(Schema::LobbyState& state);
    void UpdateBadges(Schema::LobbyState& state);
};

// The simpler two-label character screen with a switch button.
class ChooseCharacter final : public LobbyListener {
public:
    Core::Handle<Render::TextRenderer> playerNicknameOldDogLabel;
    Core::Handle<Render::TextRenderer> playerNicknameAllyLabel;

    void SwitchCharacter();
    void UpdateLabels();

protected:
    void OnLobbyActivated(Schema::LobbyState& state) override { (void)state; UpdateLabels(); }
    void OnLobbyStateChange(Schema::LobbyState& state) override { (void)state; UpdateLabels(); }
    void OnLobbyReconnect(Schema::LobbyState& state) override { (void)state; UpdateLabels(); }

private:
    Core::Task<> _switching;
};

} // namespace Brindlecove
