// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <string_view>

namespace Brindlecove::UI {

// What the player is told when a lobby or a game room ends without the
// player asking: one English text per close code the servers send on purpose
// (rooms/protocol/close_codes.hpp, server/core/close_codes.hpp), with its key
// in the "Main" table. The lobby and the game differ only where the text
// names the room.
enum class ClosedRoom { Lobby, Game };

struct CloseAlert {
    int code;
    std::string_view lobbyText;
    std::string_view gameText;
    std::string_view lobbyKey;
    std::string_view gameKey;
};

// The alert for close `code`; a code the table does not know gets the general text.
[[nodiscard]] std::string_view CloseAlertText(int code, ClosedRoom room) noexcept;
// A reconnection that gave up: every attempt failed to reach the server.
[[nodiscard]] std::string_view UnreachableAlertText(ClosedRoom room) noexcept;
// A reconnection that gave up because the server no longer has the room (4212).
[[nodiscard]] std::string_view RoomGoneAlertText(ClosedRoom room) noexcept;

// Every text above with its key (the table, then the general and unreachable texts).
[[nodiscard]] std::span<const CloseAlert> CloseAlerts() noexcept;

} // namespace Brindlecove::UI
