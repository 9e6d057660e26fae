// SPDX-License-Identifier: MIT
#include "game/menu/lobby/lobby_listener.hpp"

#include "game/matchmaker/matchmaker_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"

namespace Brindlecove {

using Matchmaker::MatchmakerManager;

// Ties two subscriptions to the time a component is enabled: state changes of the current lobby
// room, and the matchmaker's reconnect event. SubscribeState runs on enabling and again on each
// reconnect, and the virtual hooks are called only after it. OwnSessionId and CurrentState read
// the matchmaker afresh, so they follow a change of room.
Schema::LobbyState* LobbyListener::CurrentState() noexcept { return MatchmakerManager::State(); }

std::string LobbyListener::OwnSessionId()
{
    if (auto* lobby = MatchmakerManager::Lobby())
        return lobby->SessionId();
    return {};
}

void LobbyListener::SubscribeState()
{
    // Lets go of the old room first, so nothing keeps listening to it even when there is no new
    // one.
    _stateChange.Unsubscribe();
    Rooms::Room* lobby = MatchmakerManager::Lobby();
    if (lobby == nullptr)
        return;
    _stateChange = lobby->OnStateChange([this](Rooms::SyncRoot& root, bool) {
        if (auto* state = dynamic_cast<Schema::LobbyState*>(&root))
            OnLobbyStateChange(*state);
    });
}

void LobbyListener::OnEnable()
{
    if (!MatchmakerManager::IsInLobby())
        return;
    SubscribeState();
    _reconnect = MatchmakerManager::OnReconnect().Subscribe([this] {
        SubscribeState();
        if (auto* state = CurrentState())
            OnLobbyReconnect(*state);
    });
    if (auto* state = CurrentState())
        OnLobbyActivated(*state);
}

void LobbyListener::OnDisable()
{
    _stateChange.Unsubscribe();
    _reconnect.Unsubscribe();
}

} // namespace Brindlecove
