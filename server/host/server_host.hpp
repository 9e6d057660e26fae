// SPDX-License-Identifier: MIT
#pragma once

#include "server/core/settings.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Rooms {
struct ServerMetrics;
}

namespace Brindlecove::Server {

class Logger;
struct ServerMetrics;
class MessageBus;
class InvitationCodeDirectory;
class GameServerAllocator;

// The code directory, the bus and the allocator that matchmakers and game
// servers share. In-memory: one process; several hosts of one process (tests,
// an embedded local server) may share one instance.
struct ClusterServices;
[[nodiscard]] std::shared_ptr<ClusterServices> MakeInMemoryCluster();
[[nodiscard]] MessageBus& Bus(ClusterServices& cluster) noexcept;
[[nodiscard]] InvitationCodeDirectory& Codes(ClusterServices& cluster) noexcept;
[[nodiscard]] GameServerAllocator& Allocator(ClusterServices& cluster) noexcept;

// One server process's roles on one WebSocket port: the matchmaker's "lobby"
// rooms, the game server's "game" rooms, or both; plus /healthz and /metrics.
// Everything runs on threads of its own between Start and Stop, so the
// client can embed it as its local server.
class ServerHost {
public:
    explicit ServerHost(ServerSettings settings, std::shared_ptr<ClusterServices> cluster = nullptr,
                        std::shared_ptr<Logger> log = nullptr);
    ~ServerHost(); // Stop()
    ServerHost(const ServerHost&) = delete;
    ServerHost& operator=(const ServerHost&) = delete;

    // Binds and starts; throws std::runtime_error naming what failed (port in use...).
    void Start();
    // Tells every room (its clients are closed with 4001, never a code that
    // reads as a transport loss; kept game rooms' clients with 1012, which
    // they retry), leaves the allocator, then stops.
    void Stop();
    [[nodiscard]] bool IsRunning() const noexcept;

    // The lobbies' port (role all or matchmaker), else the game rooms'.
    [[nodiscard]] std::uint16_t Port() const noexcept;
    // The game rooms' port; 0 for a pure matchmaker.
    [[nodiscard]] std::uint16_t GamePort() const noexcept;
    // "ws://127.0.0.1:port" (or wss) of Port() for clients.
    [[nodiscard]] std::string Endpoint() const;
    [[nodiscard]] std::optional<std::uint16_t> MetricsPort() const noexcept;
    // This process's id as a game server in the allocator (empty for a pure matchmaker).
    [[nodiscard]] const std::string& GameServerId() const noexcept;
    // Role game with a matchmaker in another process: it has taken our registration.
    [[nodiscard]] bool RegisteredWithMatchmaker() const noexcept;

    [[nodiscard]] const ServerSettings& Settings() const noexcept;
    [[nodiscard]] ServerMetrics& Metrics() noexcept;
    [[nodiscard]] ClusterServices& Cluster() noexcept;
    [[nodiscard]] Logger& Log() noexcept;
    // The full state of a live room as a joiner would get it; nullopt when no
    // such room is alive. For tests and diagnostics.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> RoomState(std::string_view roomId);
    // Our counters and the room host's, in Prometheus text format.
    [[nodiscard]] std::string RenderMetrics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Brindlecove::Server
