// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/protocol/close_codes.hpp"

#include <cstdint>

namespace Brindlecove::Server {

// Every close the server means carries a code from 4000 to 4999: the clients
// reconnect on 1000 to 1015, so a deliberate close must never look like a
// transport loss. docs/server.md lists the same table.
enum class CloseCode : std::uint16_t {
    RoomDisposed = 4000,   // the room was disposed while the client was in it
    Shutdown = 4001,       // the server process is stopping (SIGTERM)
    LeaveAnswered = 4002,  // the client asked to leave; this closes its socket
    TooManyRefused = 4005, // kept sending malformed or foreign-side messages
    NotAllocated = 4007,   // join refused: a game room id this server was not told to expect
    BadOptions = 4008,     // join refused: create or join options failed validation
    RoomFault = 4009,      // the room's rules failed halfway: the room is closed, not left half-changed
    RoomFull = 4217,       // join refused: the lobby or game room already has two
};

// The matchmaking error the clients read as "this room does not exist".
inline constexpr std::uint16_t RoomNotFoundError = 4212;

[[nodiscard]] constexpr std::uint16_t Code(CloseCode code) noexcept
{
    return static_cast<std::uint16_t>(code);
}

// The room host closes what is left with the same code when it stops, so a
// client sees one stop code whether it was in a room or still joining.
static_assert(Code(CloseCode::Shutdown) == Rooms::CloseCode::ServerStopping);

} // namespace Brindlecove::Server
