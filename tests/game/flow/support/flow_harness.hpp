// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/game_object.hpp"
#include "game/flow/player/detective.hpp"
#include "rooms/protocol/payload.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Audio {
class AudioDevice;
}
namespace Brindlecove::Input {
class InputRuntime;
}
namespace Brindlecove::Schema {
class GameState;
}
namespace Brindlecove::Network {
class NetworkManager;
} // namespace Brindlecove::Network
namespace Brindlecove::Rooms {
class Client;
class Room;
} // namespace Brindlecove::Rooms
namespace Brindlecove::Server {
class ServerHost;
}

namespace Brindlecove {
class Player;
}

namespace Brindlecove::FlowTesting {

// The other player: a plain room client in the same game room.
class Partner {
public:
    Partner(std::shared_ptr<Rooms::Room> room);
    ~Partner();
    void Send(std::string_view name, const Rooms::Payload& payload = {});
    void MovedTo(std::string_view scene);
    void Leave();
    [[nodiscard]] Schema::GameState& State();
    [[nodiscard]] const std::string& SessionId() const;

private:
    std::shared_ptr<Rooms::Room> _room;
};

// One client engine on a manual clock with the local player, the room client
// and a loopback audio device, against the real game server on loopback.
class FlowHarness {
public:
    // withServer false: no server, for tests that never join.
    explicit FlowHarness(bool withServer = true);
    ~FlowHarness();

    Core::Engine& GetEngine() { return _client.GetEngine(); }
    TestSupport::ClientHarness& Client() { return _client; }
    Player& LocalPlayer() { return *_player; }
    Audio::AudioDevice& Audio() { return *_audio; }
    [[nodiscard]] std::string Endpoint() const;

    // Joins the game room as `detective` and waits for the first state
    // (on another server when `endpoint` is given).
    void Join(Detective detective, std::string roomId = "FLOW01", std::string endpoint = {});
    // The other detective joins the same room; waits until both see it.
    Partner& AddPartner();
    [[nodiscard]] Partner* GetPartner() { return _partner.get(); }
    void DropPartner();
    [[nodiscard]] Schema::GameState& State();

    // Moves game time on in frames of `step` seconds (the engine caps a frame
    // at a third of a second, so one long jump would not do).
    void Advance(double seconds, double step = 0.02);
    // Ticks without moving time until pred holds (real time bound: 10 s).
    bool PumpUntil(const std::function<bool()>& pred) { return _client.PumpUntil(pred); }
    void PumpFrames(int frames) { _client.PumpFrames(frames); }
    // Pumps until the partner's and our own trees have taken every patch in flight.
    void Settle();

    // A root object in the active scene.
    Core::GameObject& Object(std::string name, bool active = true);
    [[nodiscard]] int Count(const std::string& text) const { return _client.Count(text); }

private:
    TestSupport::ClientHarness _client;
    std::unique_ptr<Input::InputRuntime> _input;
    std::unique_ptr<Audio::AudioDevice> _audio;
    std::unique_ptr<Server::ServerHost> _server;
    std::unique_ptr<Rooms::Client> _partnerClient;
    std::unique_ptr<Partner> _partner;
    Player* _player = nullptr;
    Network::NetworkManager* _network = nullptr;
    std::string _roomId;
    Detective _detective = Detective::OldDog;
};

} // namespace Brindlecove::FlowTesting
