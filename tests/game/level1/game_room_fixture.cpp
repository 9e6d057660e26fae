// SPDX-License-Identifier: MIT
#include "tests/game/level1/game_room_fixture.hpp"

#include <gtest/gtest.h>

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"
#include "server/cluster/message_bus.hpp"
#include "server/core/log.hpp"
#include "server/host/server_host.hpp"

namespace Brindlecove::Level1::Testing {

namespace {
// Port 0 lets the system pick a free port, so the real one is read back from the host once it
// runs. The development flag reaches the server only as allowAnyRoomId.
Server::ServerSettings GameServerSettings(bool development)
{
    Server::ServerSettings s;
    s.role = Server::Role::Game;
    s.port = 0;
    s.metricsPort.reset();
    s.logLevel = Server::LogLevel::Off;
    s.seatReservationSeconds = 30;
    s.allowAnyRoomId = development;
    return s;
}

// Both the partner's create and its join send these options, so the room id and the detective
// travel the same way in either order.
Rooms::Options GameOptions(const std::string& roomId, Detective character)
{
    return {{"roomId", roomId}, {"character", std::string(ToName(character))}, {"version", "1.0.0"},
            {"platform", "LinuxPlayer"}};
}
} // namespace

GameRoomFixture::GameRoomFixture(bool development)
{
    _host = std::make_unique<Server::ServerHost>(GameServerSettings(development), nullptr,
                                                 std::make_shared<Server::Logger>(Server::LogLevel::Off));
    // The host must be running before the room is announced on its bus and before its endpoint is
    // handed to the partner's client.
    _host->Start();
    // What the matchmaker does when it allocates this server for a lobby.
    Server::Bus(_host->Cluster()).Publish(Server::GameServerChannel(_host->GameServerId()), "expect " + _roomId);
    // Kept alive like the game's own: scene loads do not take them.
    auto& networkObject = harness.GetEngine().CreateObject("Network");
    networkObject.KeepAlive();
    network = &networkObject.AddComponent<Network::NetworkManager>();
    auto& playerObject = harness.GetEngine().CreateObject("Player");
    playerObject.KeepAlive();
    player = &playerObject.AddComponent<Player>();
    _onConnect = Network::NetworkManager::OnConnect().Subscribe([this] { ++_connects; });
    _partnerClient = std::make_unique<Rooms::Client>(_host->Endpoint());
}

GameRoomFixture::~GameRoomFixture()
{
    // Neither leave is awaited. The three frames give both a chance to go out while the server
    // still runs, and the host stops last, after the partner's room and client are gone.
    auto leave = Network::NetworkManager::Leave();
    if (_partner) _partner->Leave(true);
    harness.PumpFrames(3);
    _partner.reset();
    _partnerClient.reset();
    _host->Stop();
}

void GameRoomFixture::Open(Detective local, bool partnerFirst)
{
    if (partnerFirst) {
        OpenPartnerOnly(Other(local));
        JoinLocal(local);
        return;
    }
    player->detective = local;
    auto task = network->CreateRoom(LocalEndpoint(), _roomId, local);
    harness.Await(task);
    ASSERT_TRUE(harness.PumpUntil([&] { return _connects == 1; }));
    // Stays empty until the callback runs during pumping, so a join that never answers fails the
    // first assertion and a refused one fails the second, with the server's message.
    std::optional<Rooms::JoinResult> joined;
    _partnerClient->JoinById(_roomId, GameOptions(_roomId, Other(local)),
                             [] { return std::make_unique<Schema::GameState>(); },
                             [&](Rooms::JoinResult r) { joined = std::move(r); });
    ASSERT_TRUE(harness.PumpUntil([&] { return joined.has_value(); }));
    ASSERT_TRUE(*joined) << joined->error.message;
    _partner = joined->room;
    // The two clients get their state separately: the partner needs its first state, and the local
    // copy must list both players before a test reads either.
    ASSERT_TRUE(harness.PumpUntil([&] { return _partner->HasState() && LocalState().players().Count() == 2; }));
}

void GameRoomFixture::OpenPartnerOnly(Detective partner)
{
    std::optional<Rooms::JoinResult> created;
    _partnerClient->Create("game", GameOptions(_roomId, partner),
                           [] { return std::make_unique<Schema::GameState>(); },
                           [&](Rooms::JoinResult r) { created = std::move(r); });
    ASSERT_TRUE(harness.PumpUntil([&] { return created.has_value(); }));
    ASSERT_TRUE(*created) << created->error.message;
    _partner = created->room;
    // Only the partner's state is awaited, as the local client has not joined yet.
    ASSERT_TRUE(harness.PumpUntil([&] { return _partner->HasState(); }));
}

void GameRoomFixture::JoinLocal(Detective local)
{
    player->detective = local;
    auto task = network->JoinRoom(LocalEndpoint(), _roomId, local);
    harness.Await(task);
    // The partner is already seated, so a count of 2 means the local copy holds both players.
    ASSERT_TRUE(harness.PumpUntil([&] { return _connects >= 1 && LocalState().players().Count() == 2; }));
}

void GameRoomFixture::RelayLocalConnection() { _relay = std::make_unique<TestSupport::TcpRelay>(_host->Port()); }

void GameRoomFixture::DropLocalConnection()
{
    ASSERT_TRUE(_relay) << "RelayLocalConnection() before Open()";
    _relay->Reset();
}

// Read when the local client creates or joins, so a relay made after that is not used. The partner
// connects to the host directly.
std::string GameRoomFixture::LocalEndpoint() const { return _relay ? _relay->Endpoint() : _host->Endpoint(); }

// Returns right after sending; a test that needs the effect pumps until the state shows it.
void GameRoomFixture::PartnerSend(std::string_view name, const Rooms::Payload& payload)
{
    ASSERT_TRUE(_partner);
    _partner->Send(name, payload);
}

Schema::GameState& GameRoomFixture::LocalState() { return *Network::NetworkManager::State(); }
// The cast matches the GameState factory given when the partner created or joined the room, so a
// partner must be in the room first.
Schema::GameState& GameRoomFixture::PartnerState() { return *_partner->StateAs<Schema::GameState>(); }

} // namespace Brindlecove::Level1::Testing
