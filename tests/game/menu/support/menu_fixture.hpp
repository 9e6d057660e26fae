// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "rooms/client/client.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Input {
class InputRuntime;
}
namespace Brindlecove::Server {
class ServerHost;
struct ClusterServices;
} // namespace Brindlecove::Server
namespace Brindlecove::Schema {
class LobbyState;
}
namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::TestSupport {

// The real matchmaker and a game server of the server library, in this
// process on loopback ports of their own, sharing one in-memory cluster.
class RealServer {
public:
    RealServer();
    ~RealServer();
    [[nodiscard]] std::string Endpoint() const;

private:
    std::shared_ptr<Server::ClusterServices> _cluster;
    std::unique_ptr<Server::ServerHost> _game;
    std::unique_ptr<Server::ServerHost> _matchmaker;
};

// The other player, on the raw room client, speaking the lobby messages as
// a client of this game does.
class LobbyPeer {
public:
    explicit LobbyPeer(const std::string& endpoint, std::string name = "Peer");
    void Create(ClientHarness& harness);
    void Join(ClientHarness& harness, const std::string& code);
    void Leave(ClientHarness& harness);
    void Send(ClientHarness& harness, const std::string& message, Rooms::Payload payload = {});
    [[nodiscard]] Schema::LobbyState* State() const;
    [[nodiscard]] std::string Code() const { return lobby ? lobby->RoomId() : std::string(); }

    std::string name;
    Rooms::Client client;
    std::shared_ptr<Rooms::Room> lobby;
};

// One client as a player has it: the engine on a manual clock, input fed by
// the test, the persistent modals and sequence runner, the translations,
// and the real "Main" scene against the real server.
class MenuClient {
public:
    explicit MenuClient(const std::string& endpoint, bool firstOpen = false);
    ~MenuClient();

    mutable ClientHarness harness;
    std::unique_ptr<Input::InputRuntime> input;

    [[nodiscard]] Core::GameObject* Find(const std::string& name) const;
    // The screen the menu handler shows now (its name), or "" when none is.
    [[nodiscard]] std::string VisibleScreen() const;
    // Moves the mouse onto the object's position, presses and releases there.
    void Click(Core::GameObject& object);
    void Click(const std::string& path);
    // Rests the mouse on the object.
    void Hover(Core::GameObject& object);
    // A key goes down and, a frame later, up again.
    void Press(int key);
    // Types text into whatever has the keyboard, one key per character.
    void Type(const std::string& text);
    // Lets game time pass in frames of 1/60 s (a single long frame would be
    // capped by the engine).
    void Wait(double seconds);
    // Ticks until the lobby client is in a lobby (or fails).
    bool WaitInLobby();
    [[nodiscard]] static Core::Vec2 WorldToScreen(Core::Vec2 world);

private:
    double _time = 0.0;
};

// Points the preferences, the language choice and the translations at this
// test's own files (once per process).
void PrepareMenuEnvironment();

} // namespace Brindlecove::TestSupport
