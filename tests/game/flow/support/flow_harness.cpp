// SPDX-License-Identifier: MIT
#include "tests/game/flow/support/flow_harness.hpp"

#include <gtest/gtest.h>

#include "engine/audio/audio_device.hpp"
#include "engine/input/input_runtime.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "server/host/server_host.hpp"

namespace Brindlecove::FlowTesting {

// Runs a game client inside a test, if wanted with a real server and a second player. The
// constructor sets up input, audio, the server and the lasting game objects; Join then enters a
// room, and AddPartner brings the other detective into it. Everything moves only when the test
// pumps frames or advances the clock, so network results are awaited by polling a condition.
Partner::Partner(std::shared_ptr<Rooms::Room> room) : _room(std::move(room)) {}
Partner::~Partner()
{
    if (_room)
        _room->Leave(true);
}
void Partner::Send(std::string_view name, const Rooms::Payload& payload) { _room->Send(name, payload); }
void Partner::MovedTo(std::string_view scene) { Send("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", scene)); }
// The room pointer is kept after leaving, so the destructor calls Leave on it once more.
void Partner::Leave()
{
    _room->Leave(true);
}
// Valid only once the first state has arrived, which AddPartner waits for.
Schema::GameState& Partner::State() { return *_room->StateAs<Schema::GameState>(); }
const std::string& Partner::SessionId() const { return _room->SessionId(); }

FlowHarness::FlowHarness(bool withServer)
{
    // The record of alerts is shared by the whole process, so entries of an earlier test are
    // dropped first.
    UI::ModalManager::ClearRecord();
    // The modals and pointer targets of the scenes need the input layer.
    _input = std::make_unique<Input::InputRuntime>(GetEngine());
    _audio = Audio::AudioDevice::OpenLoopback();
    Audio::AudioDevice::SetShared(_audio.get());
    if (withServer) {
        Server::ServerSettings settings;
        settings.role = Server::Role::Game;
        // Port 0 lets the system pick a free port; Endpoint asks the running server for the real
        // address.
        settings.port = 0;
        settings.metricsPort.reset();
        settings.logLevel = Server::LogLevel::Off;
        settings.allowAnyRoomId = true;
        _server = std::make_unique<Server::ServerHost>(settings);
        _server->Start();
    }
    Core::Engine& engine = GetEngine();
    // Kept alive across scene loads, so alerts still work after a test changes level.
    engine.CreateObject("Modals").AddComponent<UI::ModalManager>().GetGameObject().KeepAlive();
    _player = &engine.CreateObject("Player").AddComponent<Player>();
    _network = &engine.CreateObject("NetworkManager").AddComponent<Network::NetworkManager>();
}

// The order matters: the partner and then the player leave while frames can still be pumped and
// the server still runs. The shared audio pointer is cleared before the device it points to is
// destroyed.
FlowHarness::~FlowHarness()
{
    _partner.reset();
    if (Network::NetworkManager::IsInRoom()) {
        auto leave = Network::NetworkManager::Leave();
        _client.PumpFrames(3);
    }
    _partnerClient.reset();
    _client.PumpFrames(2);
    if (_server)
        _server->Stop();
    Audio::AudioDevice::SetShared(nullptr);
    UI::ModalManager::ClearRecord();
}

std::string FlowHarness::Endpoint() const { return _server ? _server->Endpoint() : std::string(); }

// The room id and detective are remembered for AddPartner. The connect event is subscribed to
// before the room is created, so it cannot be missed.
void FlowHarness::Join(Detective detective, std::string roomId, std::string endpoint)
{
    _roomId = std::move(roomId);
    _detective = detective;
    int connects = 0;
    auto counting = Network::NetworkManager::OnConnect().Subscribe([&] { ++connects; });
    auto task = _network->CreateRoom(endpoint.empty() ? Endpoint() : endpoint, _roomId, detective);
    _client.Await(task);
    ASSERT_TRUE(PumpUntil([&] { return connects > 0; })) << "no first state from the game room";
}

// Needs a harness with its own server and an earlier Join. The callback writes to a local
// variable, so the answer is awaited before returning.
Partner& FlowHarness::AddPartner()
{
    _partnerClient = std::make_unique<Rooms::Client>(Endpoint());
    std::optional<Rooms::JoinResult> result;
    const std::string character(ToName(Other(_detective)));
    _partnerClient->JoinById(_roomId,
                             {{"roomId", _roomId}, {"character", character}, {"version", "1.0.0"},
                              {"platform", "LinuxPlayer"}},
                             [] { return std::make_unique<Schema::GameState>(); },
                             [&](Rooms::JoinResult r) { result = std::move(r); });
    EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result && result->room) << (result ? result->error.message : std::string("no answer"));
    _partner = std::make_unique<Partner>(result->room);
    // Both sides must be ready: the partner has a state, and the local state counts two players.
    EXPECT_TRUE(PumpUntil([&] { return result->room->HasState() && State().players().Count() == 2; }));
    return *_partner;
}

void FlowHarness::DropPartner()
{
    if (_partner)
        _partner->Leave();
    EXPECT_TRUE(PumpUntil([&] { return State().players().Count() == 1; }));
}

Schema::GameState& FlowHarness::State() { return *Network::NetworkManager::State(); }

// Ticks once per step and shortens the last one: 0.6 s in steps of 0.25 gives 0.25, 0.25 and 0.1.
// The small threshold keeps a rounding remainder from causing another tick.
void FlowHarness::Advance(double seconds, double step)
{
    double left = seconds;
    while (left > 1e-9) {
        const double now = left < step ? left : step;
        _client.GetClock().Advance(now);
        GetEngine().Tick();
        left -= now;
    }
}

void FlowHarness::Settle()
{
    // A patch leaves the server at its next 50 ms tick; a few real frames
    // without moving game time let it arrive.
    for (int i = 0; i < 8; ++i)
        _client.PumpFrames(10);
}

Core::GameObject& FlowHarness::Object(std::string name, bool active) { return GetEngine().CreateObject(std::move(name), active); }

} // namespace Brindlecove::FlowTesting
