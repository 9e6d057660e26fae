// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/single_instance.hpp"
#include "engine/core/event.hpp"
#include "engine/core/task.hpp"
#include "game/flow/player/detective.hpp"
#include "rooms/client/subscription.hpp"

namespace Brindlecove::Rooms {
class Client;
class Room;
} // namespace Brindlecove::Rooms

namespace Brindlecove::Schema {
class GameState;
}

namespace Brindlecove::Network {

// The client's one connection to the game room of the allocated game server.
// Lives for the whole run (kept alive across scene loads); a second instance
// destroys itself and leaves the room alone.
//
// IsInRoom is true from a successful create or join until Leave() or a
// give-up, and stays true while a reconnection runs. OnConnect is raised on
// the first state of a joined room and once after each successful
// reconnection; OnDisconnect only when a transport loss starts a reconnection.
class NetworkManager final : public Core::SingleInstance<NetworkManager> {
public:
    static constexpr std::string_view GameRoomName = "game";

    NetworkManager();
    ~NetworkManager() override;

    // The current game room (the old one while a reconnection runs), or nullptr.
    [[nodiscard]] static Rooms::Room* Room() noexcept;
    // The current room's state tree, or nullptr without a room.
    [[nodiscard]] static Schema::GameState* State() noexcept;
    [[nodiscard]] static bool IsInRoom() noexcept;
    [[nodiscard]] static Core::Event<>& OnConnect() noexcept;
    [[nodiscard]] static Core::Event<>& OnDisconnect() noexcept;

    // Host: leaves a current room, then joins the room named accessCode or
    // creates it with that id; a create refused because another host's create of
    // that id came first joins that room by id. A failure of the last step reaches the caller.
    Core::Task<> CreateRoom(std::string endpoint, std::string accessCode, Detective character);
    // Guest: joins the room whose id is accessCode; MatchmakingError 4212 when there is none.
    Core::Task<> JoinRoom(std::string endpoint, std::string accessCode, Detective character);
    // Leaves with the consented flag when in a room; raises nothing.
    static Core::Task<> Leave();
    // Development shortcut: the first instance creates autostartRoomId as
    // autostartDetective, the second joins it as the other detective.
    Core::Task<> AutoCreateOrJoin();
    // Keeps a client made for the same endpoint, otherwise makes a new one.
    void CreateClient(const std::string& endpoint);

    // How a failed reconnection sends the local player to the main menu; the
    // local player installs it (the network layer does not know the flow layer).
    static void SetReturnToMainMenu(std::function<void()> action);

    // Development settings (command line: -autostartEndpoint, -autostartRoomId, -autostartDetective).
    std::string autostartEndpoint = "ws://127.0.0.1:2567";
    std::string autostartRoomId = "test-autostart-room-id";
    Detective autostartDetective = Detective::OldDog;

    // Reconnection: 10 attempts 5 s apart; a seat is kept 120 s by the server.
    static constexpr int _maxReconnectionAttempts = 10;
    static constexpr int _millisecondsRetryDelay = 5000;

protected:
    void OnInstanceAwake() override;
    void OnInstanceDestroy() override;

private:
    // Takes room as the current room: events, IsInRoom, the first state.
    void Enter(std::shared_ptr<Rooms::Room> room, std::string_view logText);
    void RegisterRoomEvents(bool withFirstState);
    void UnregisterRoomEvents();
    void OnRoomError(int code, const std::string& message);
    void OnRoomJoin();
    void OnRoomLeave(int code);
    void OnFirstState(bool isFirstState);
    Core::Task<> RunRoomLeave(int code);
    void ReturnToMainMenu();

    std::unique_ptr<Rooms::Client> _client;
    std::vector<Rooms::Subscription> _roomEvents;
    Rooms::Subscription _reconnectFirstState;
};

// Base of network-bound components: subscribes on enable (when in a room)
// and on every OnConnect, runs its unsubscribe actions on disable and OnDisconnect.
class NetworkBehaviour : public Core::Component {
public:
    void AddDetach(std::function<void()> action);

protected:
    // Subscribe to the state here and hand each unsubscribe action to AddDetach.
    virtual void OnEnableOrConnect() = 0;
    // Runs every kept action in order and forgets them, in a room or not.
    void OnDisableOrDisconnect();

    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::function<void()>> _detaches;
    Core::Subscription _onConnect;
    Core::Subscription _onDisconnect;
};

} // namespace Brindlecove::Network
