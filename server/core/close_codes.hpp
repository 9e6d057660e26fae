// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

namespace Brindlecove::Server {

// Every close the server means carries a code from 4000 to 4999: the clients
// reconnect on 1000 to 1015, so a deliberate close must never look like a
// transport loss. docs/server.md lists the same table.
enum class CloseCode : std::uint16_t {
    Shutdown = 4000,          // the server process is stopping (SIGTERM)
    RoomDisposed = 4001,      // the room was disposed while the client was in it
    ConsentedLeave = 4002,    // answer to a client's own leave
    RoomFull = 4003,          // a third member or player tried to join
    Flooding = 4004,          // too many messages; throttling did not help
    TooManyRefused = 4005,    // kept sending malformed or foreign-side messages
    ReservationExpired = 4006,// the seat kept for a reconnection ran out
    NotAllocated = 4007,      // a game room id this server was not told to expect
    BadOptions = 4008,        // join or create options failed validation
};

// The matchmaking error the clients read as "this room does not exist".
inline constexpr std::uint16_t RoomNotFoundError = 4212;

[[nodiscard]] constexpr std::uint16_t Code(CloseCode code) noexcept
{
    return static_cast<std::uint16_t>(code);
}

} // namespace Brindlecove::Server
