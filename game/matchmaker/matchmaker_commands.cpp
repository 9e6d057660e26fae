// SPDX-License-Identifier: MIT
#include "game/matchmaker/matchmaker_commands.hpp"

#include "game/matchmaker/matchmaker_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/messages/lobby_messages.hpp"

#include <string>

namespace Brindlecove::Network {

namespace {

namespace M = Schema::Messages;
using Matchmaker::MatchmakerManager;

// Turns lobby actions into messages on the wire. A command fills one message struct and passes it
// to Send, which encodes it and sends it under the message's own name on the current lobby, or
// drops it when there is none.
Core::Task<> Finished() { co_return; }

// Sends before returning, so the message's texts need to live only for the call.
template <class Message>
Core::Task<> Send(const Message& message)
{
    if (MatchmakerManager::IsInLobby()) {
        // Leave clears the lobby flag but keeps the room, so the flag decides whether to send and
        // the pointer check covers a flag set without a room.
        if (Rooms::Room* lobby = MatchmakerManager::Lobby())
            lobby->Send(Message::Name, M::Encode(message));
    }
    // No send is waited for, so an awaiting caller learns nothing of delivery.
    return Finished();
}

} // namespace

Core::Task<> MatchmakerCommands::SwitchRoomsPlayerCommand() { return Send(M::SwitchRoomsPlayer{}); }

Core::Task<> MatchmakerCommands::GetAllocationCommand() { return Send(M::GetAllocation{}); }

Core::Task<> MatchmakerCommands::GetAllocationCommand(int retries) { return Send(M::GetAllocation{.retry = retries}); }

Core::Task<> MatchmakerCommands::SetStartingLevelCommand(LoadableLevel loadableLevel)
{
    return Send(M::SetStartingLevel{.level = ToName(loadableLevel)});
}

Core::Task<> MatchmakerCommands::SetConnectionStatusPlayerCommand(ConnectionStatus connectionStatus)
{
    return Send(M::SetConnectionStatusPlayer{.status = ToText(connectionStatus)});
}

Core::Task<> MatchmakerCommands::ChooseCharacterCommand(std::string_view character)
{
    return Send(M::ChooseCharacter{.character = character});
}

Core::Task<> MatchmakerCommands::SetReadyCommand() { return Send(M::SetReady{}); }

} // namespace Brindlecove::Network
