// SPDX-License-Identifier: MIT
#include "apps/brindlecove/embedded_server.hpp"

#include "game/services/logger.hpp"
#include "server/host/server_host.hpp"

namespace Brindlecove::App {

namespace {

// The matchmaker on the well-known port and a game server on a free one,
// sharing one in-memory cluster. Apart, because a game room takes its lobby's
// code as its id and one room host keeps ids unique across its room types.
class HostedServer final : public EmbeddedServer {
public:
    HostedServer(std::uint16_t port, bool allowAnyRoomId)
        : _cluster(Server::MakeInMemoryCluster()),
          _matchmaker(Settings(Server::Role::Matchmaker, port, false), _cluster),
          _game(Settings(Server::Role::Game, LocalGamePort(port), allowAnyRoomId), _cluster)
    {
        _game.Start();
        _matchmaker.Start();
    }
    ~HostedServer() override
    {
        _matchmaker.Stop();
        _game.Stop();
    }
    [[nodiscard]] std::string Endpoint() const override { return _matchmaker.Endpoint(); }

private:
    static Server::ServerSettings Settings(Server::Role role, std::uint16_t port, bool allowAnyRoomId)
    {
        Server::ServerSettings settings;
        settings.allowAnyRoomId = allowAnyRoomId;
        settings.role = role;
        // Loopback only: other machines reach a server started on purpose.
        settings.listenAddress = "127.0.0.1";
        settings.port = port;
        settings.metricsPort = std::nullopt;
        return settings;
    }

    std::shared_ptr<Server::ClusterServices> _cluster;
    Server::ServerHost _matchmaker;
    Server::ServerHost _game;
};

} // namespace

std::unique_ptr<EmbeddedServer> StartEmbeddedServerIfNeeded(std::uint16_t port, bool allowAnyRoomId)
{
    if (SomethingListens(port)) {
        Logger::Info("A server already answers on the local port; using it", LogData::Record({{"port", port}}), false);
        return nullptr;
    }
    try {
        auto server = std::make_unique<HostedServer>(port, allowAnyRoomId);
        Logger::Info("Started the embedded local server", LogData::Record({{"endpoint", server->Endpoint()}}), false);
        return server;
    } catch (const std::exception& error) {
        // Another client may have taken the port a moment ago: use its server.
        Logger::Exception("Failed starting the embedded local server", error, ExceptionSeverity::Warn);
        return nullptr;
    }
}

} // namespace Brindlecove::App
