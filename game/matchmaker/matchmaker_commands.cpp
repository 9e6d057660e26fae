// SPDX-License-Identifier: MIT
#include "game/matchmaker/matchmaker_commands.hpp"

#include "game/matchmaker/matchmaker_manager.hpp"
#include "rooms/client/client.hpp"

#include <string>

namespace Brindlecove::Network {

namespace {

using Matchmaker::MatchmakerManager;
using Rooms::Payload;

Core::Task<> Send(std::string name, Payload payload = {})
{
    if (MatchmakerManager::IsInLobby()) {
        if (Rooms::Room* lobby = MatchmakerManager::Lobby())
            lobby->Send(name, payload);
    }
    co_return;
}

} // namespace

Core::Task<> MatchmakerCommands::SwitchRoomsPlayerCommand() { return Send("SwitchRoomsPlayerCommand"); }

Core::Task<> MatchmakerCommands::GetAllocationCommand() { return Send("GetAllocationCommand"); }

Core::Task<> MatchmakerCommands::GetAllocationCommand(int retries)
{
    return Send("GetAllocationCommand", Payload().Set("retry", retries));
}

Core::Task<> MatchmakerCommands::SetStartingLevelCommand(LoadableLevel loadableLevel)
{
    return Send("SetStartingLevelCommand", Payload().Set("level", ToName(loadableLevel)));
}

Core::Task<> MatchmakerCommands::SetConnectionStatusPlayerCommand(ConnectionStatus connectionStatus)
{
    return Send("SetConnectionStatusPlayerCommand", Payload().Set("status", ToText(connectionStatus)));
}

Core::Task<> MatchmakerCommands::ChooseCharacterCommand(std::string_view character)
{
    return Send("ChooseCharacterCommand", Payload().Set("character", character));
}

Core::Task<> MatchmakerCommands::SetReadyCommand() { return Send("SetReadyCommand"); }

} // namespace Brindlecove::Network
