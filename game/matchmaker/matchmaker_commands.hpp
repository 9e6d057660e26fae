// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string_view>

#include "engine/core/task.hpp"
#include "game/flow/player/loadable_level.hpp"
#include "schema/messages/names.hpp"

namespace Brindlecove::Network {

// One sender per lobby message, each built from its schema/messages
// struct and sent through the generic encoder. Outside a lobby
// (MatchmakerManager::IsInLobby false) a sender sends nothing and returns a
// finished task; otherwise it sends on MatchmakerManager::Lobby. The room
// client's sends are fire-and-forget and keep their order, so the returned
// task is already finished either way.
class MatchmakerCommands {
public:
    enum class ConnectionStatus : int { Connected = 0, Connecting = 1, FailedToConnect = 2 };

    // The texts that travel on the wire, indexed by ConnectionStatus.
    static constexpr const std::array<std::string_view, 3>& ConnectionStatusMap = Schema::Messages::ConnectionStatusNames;

    [[nodiscard]] static constexpr std::string_view ToText(ConnectionStatus status) noexcept
    {
        return ConnectionStatusMap[static_cast<std::size_t>(status)];
    }

    static Core::Task<> SwitchRoomsPlayerCommand();
    static Core::Task<> GetAllocationCommand();
    static Core::Task<> GetAllocationCommand(int retries);
    static Core::Task<> SetStartingLevelCommand(LoadableLevel loadableLevel);
    static Core::Task<> SetConnectionStatusPlayerCommand(ConnectionStatus connectionStatus);
    // character: "OldDog", "Ally" or the empty text.
    static Core::Task<> ChooseCharacterCommand(std::string_view character);
    static Core::Task<> SetReadyCommand();
};

} // namespace Brindlecove::Network
