// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.hpp"
#include "game/flow/player/detective.hpp"
#include "rooms/client/client.hpp"
#include "tests/game/support/loopback.hpp"
#include "tests/game/support/tcp_relay.hpp"

namespace Brindlecove {
class Player;
}
namespace Brindlecove::Schema {
class GameState;
}
namespace Brindlecove::Network {
class NetworkManager;
}
namespace Brindlecove::Server {
class ServerHost;
}

namespace Brindlecove::Level1::Testing {

// The real game server on loopback, this process's client (NetworkManager and
// Player on a manual clock) as one detective, and a bare room client as the
// partner detective in the same room.
class GameRoomFixture {
public:
    // development: the server also takes the force-solve messages.
    explicit GameRoomFixture(bool development = false);
    ~GameRoomFixture();

    // Creates the room as `local`; the partner joins as the other detective.
    // With partnerFirst the partner creates the room and the local client
    // joins it later (a late joiner).
    void Open(Detective local, bool partnerFirst = false);
    // Local client joins a room the partner has already created with OpenPartnerOnly.
    void OpenPartnerOnly(Detective partner);
    void JoinLocal(Detective local);
    // Before Open: the local client reaches the server through a relay, so
    // that DropLocalConnection can cut its transport (the client sees 1006
    // and reconnects through the relay; the partner stays connected).
    void RelayLocalConnection();
    void DropLocalConnection();

    // Sends from the partner's seat and waits until the local state shows pred.
    void PartnerSend(std::string_view name, const Rooms::Payload& payload = {});
    bool PumpUntil(const std::function<bool()>& pred) { return harness.PumpUntil(pred); }

    [[nodiscard]] Schema::GameState& LocalState();
    [[nodiscard]] Schema::GameState& PartnerState();

    TestSupport::ClientHarness harness;
    Player* player = nullptr;
    Network::NetworkManager* network = nullptr;

private:
    [[nodiscard]] std::string LocalEndpoint() const;

    std::unique_ptr<Server::ServerHost> _host;
    std::unique_ptr<TestSupport::TcpRelay> _relay;
    std::unique_ptr<Rooms::Client> _partnerClient;
    std::shared_ptr<Rooms::Room> _partner;
    std::string _roomId = "CELL01";
    int _connects = 0;
    Core::Subscription _onConnect;
};

} // namespace Brindlecove::Level1::Testing
