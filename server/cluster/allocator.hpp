// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

using TimePoint = std::chrono::steady_clock::time_point;

struct GameServerInfo {
    std::string id;       // unique per game-server process
    std::string address;  // IP address or host name the clients dial
    std::uint16_t port = 0;
    std::uint32_t capacity = 0; // game rooms it accepts at once
    bool secure = false;        // listens with TLS: clients dial wss://
};

struct AllocationResult {
    bool allocated = false; // false: no registered, healthy server has room
    std::string serverId;
    std::string address;
    std::uint16_t port = 0;
    bool secure = false;
};

// The fleet of game servers as the matchmaker sees it. Game servers report
// ready (Register), healthy (Heartbeat) and shut down (Deregister); the
// matchmaker allocates one per lobby and the allocator tells that server,
// through the message bus, which room id to expect.
class GameServerAllocator {
public:
    virtual ~GameServerAllocator() = default;
    virtual void Register(const GameServerInfo& server, TimePoint now) = 0;
    virtual void Heartbeat(std::string_view serverId, TimePoint now) = 0;
    virtual void Deregister(std::string_view serverId) = 0;
    // Picks a healthy server with a free slot, preferring one other than
    // avoidServerId (the server that just failed this lobby) when one exists.
    // Allocating a room id again first releases its previous slot.
    [[nodiscard]] virtual AllocationResult Allocate(std::string_view roomId, std::string_view avoidServerId,
                                                    TimePoint now) = 0;
    // The game room is gone (or was never opened): its slot is free again.
    virtual void Release(std::string_view roomId) = 0;
    // A registered server brought the room back after a restart: it holds a
    // slot there again, until Release.
    virtual void Adopt(std::string_view serverId, std::string_view roomId) = 0;
    [[nodiscard]] virtual std::size_t ServerCount() const = 0;
};

} // namespace Brindlecove::Server
