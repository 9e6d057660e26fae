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
// IsInRoom is true from a successful create or join until Leave(), a close
// the server meant or a give-up, and stays true while a reconnection runs.
// OnConnect is raised on the first state of a joined room and once after each
// successful reconnection; OnDisconnect only when a transport loss starts a
// reconnection. A close the server meant (4000-4999) and a reconnection that
// gave up both log, return to the main menu and show an alert saying what
// happened (game/menu/modals/close_alerts.hpp). Messages sent into the room
// while the connection was down or not yet known dead are sent again after a
// reconnection, in order, those the server never read only.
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
    // Out of the room for good: back to the main menu with an alert that says why.
    void LeaveForMainMenu(std::string_view alertText);

    std::unique_ptr<Rooms::Client> _client;
    std::vector<Rooms::Subscription> _roomEvents;
    Rooms::Subscription _reconnectFirstState;
};

// Base of every network-bound component: connect, subscribe and detach are
// written here once. A subclass subscribes to the tree it is handed and keeps
// each unsubscribe action with Keep(); the base owns them as scoped handles.
//
// Detach contract: the kept subscriptions belong to one tree and are dropped
// (each action runs once) on OnDisable, on OnDisconnect and, before the new
// tree is subscribed, on every OnConnect, in a room or not. That is safe and
// needed because:
//  - a tree outlives its room: Leave() and a server close keep the left room
//    (and its tree, still applying what arrives before the close) in
//    NetworkManager until the next room replaces it, so a handler left there
//    would call into a component that may be gone;
//  - OnDisconnect fires while the old tree is still current and alive, and a
//    reconnection replaces (and frees) that tree before it raises OnConnect;
//  - running an unsubscribe action of a tree that is gone does nothing (the
//    records' contract, guarded by a weak reference in rooms/records).
// Enabled while a reconnection runs, a behaviour subscribes to the old tree
// (IsInRoom stays true); the OnConnect that ends the reconnection moves it to
// the new one, so it never follows two trees.
class NetworkBehaviour : public Core::Component {
public:
    // The tree this behaviour is subscribed to; nullptr while it is not connected.
    [[nodiscard]] const Schema::GameState* SubscribedState() const noexcept { return _state; }

protected:
    // Subscribe to `state` (the current room's tree) here and pass each
    // unsubscribe action to Keep. Runs on enable inside a room and on every OnConnect.
    virtual void OnEnableOrConnect(Schema::GameState& state) = 0;

    // Owns `unsubscribe` until the next detach; runs it at once when the
    // behaviour is no longer connected (a handler disabled it meanwhile).
    void Keep(std::function<void()> unsubscribe);

    // Subclasses that override these call the base.
    void OnEnable() override;
    void OnDisable() override;

private:
    void Connect();
    void Detach();

    std::vector<Rooms::Subscription> _subscriptions;
    Schema::GameState* _state = nullptr;
    Core::Subscription _onConnect;
    Core::Subscription _onDisconnect;
};

} // namespace Brindlecove::Network
