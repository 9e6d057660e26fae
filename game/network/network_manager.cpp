// SPDX-License-Identifier: MIT
#include "game/network/network_manager.hpp"

#include "engine/core/game_object.hpp"
#include "game/menu/modals/close_alerts.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/client_identity.hpp"
#include "game/network/client_settings.hpp"
#include "game/network/matchmaking_error.hpp"
#include "game/network/net_log.hpp"
#include "game/network/room_ops.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"

#include <exception>
#include <utility>

namespace Brindlecove::Network {

namespace {

// Holds the process's current game room and takes it through create, join, leave, close and
// reconnection, while NetworkBehaviour keeps components subscribed to its state tree. The room,
// the in-room flag, both events and the menu action are static and outlive a manager instance; the
// client and the room subscriptions belong to the instance. CreateRoom and JoinRoom end in Enter,
// which installs the room and raises OnConnect if a first state is there. A close reaches
// RunRoomLeave, which reconnects or returns to the main menu.
struct Statics {
    std::shared_ptr<Rooms::Room> room;
    bool isInRoom = false;
    Core::Event<> onConnect;
    Core::Event<> onDisconnect;
    std::function<void()> returnToMainMenu;
};

// Built on first use, so the static accessors work before a manager exists and do not depend on
// initialization order between source files.
Statics& S()
{
    static Statics statics;
    return statics;
}

constexpr std::string_view ReconnectingText = "Connection lost, reconnecting...";

// The returned factory builds a new, empty GameState on each call, so a joined or reconnected room
// does not share a tree with the old one.
Rooms::SyncRootFactory GameStateFactory()
{
    return [] { return std::make_unique<Schema::GameState>(); };
}

Rooms::Options JoinOptions(Detective character)
{
    Rooms::Options options;
    options["character"] = std::string(ToName(character));
    options["version"] = ApplicationVersion();
    options["platform"] = PlatformName();
    return options;
}

void Detach(Core::Task<> task)
{
    // Dropping an unfinished task lets it run on by itself.
    (void)task;
}

} // namespace

NetworkManager::NetworkManager() = default;
NetworkManager::~NetworkManager() = default;

Rooms::Room* NetworkManager::Room() noexcept { return S().room.get(); }
Schema::GameState* NetworkManager::State() noexcept { return S().room ? S().room->StateAs<Schema::GameState>() : nullptr; }
bool NetworkManager::IsInRoom() noexcept { return S().isInRoom; }
Core::Event<>& NetworkManager::OnConnect() noexcept { return S().onConnect; }
Core::Event<>& NetworkManager::OnDisconnect() noexcept { return S().onDisconnect; }

void NetworkManager::SetReturnToMainMenu(std::function<void()> action) { S().returnToMainMenu = std::move(action); }

void NetworkManager::OnInstanceAwake() { GetGameObject().KeepAlive(); }

void NetworkManager::OnInstanceDestroy()
{
    // The handlers capture this, so they go before the room is told to leave; otherwise a late
    // close event could call into a destroyed manager.
    UnregisterRoomEvents();
    if (S().isInRoom) {
        NetLog::Log("Leaving room on destroy");
        if (S().room)
            S().room->Leave(true);
    }
    // The room client's leave is fire-and-forget: it is under way now.
    S().isInRoom = false;
}

void NetworkManager::CreateClient(const std::string& endpoint)
{
    if (_client && _client->Endpoint() == endpoint)
        return;
    NetLog::Info("Creating client: " + endpoint);
    _client = MakeRoomClient(endpoint);
}

Core::Task<> NetworkManager::CreateRoom(std::string endpoint, std::string accessCode, Detective character)
{
    if (S().isInRoom)
        co_await Leave();
    NetLog::Info("Creating client: " + endpoint);
    // Unlike CreateClient, this replaces the client even when the endpoint is unchanged.
    _client = MakeRoomClient(endpoint);

    Rooms::Options options = JoinOptions(character);
    // Makes the access code the id of a room created below, which is what lets a guest find it
    // with JoinById.
    options["roomId"] = accessCode;

    // The manager can be destroyed while a co_await is suspended. The handle lives in the
    // coroutine frame, so it can be tested afterwards without touching this.
    const Core::Handle<NetworkManager> self(this);
    NetLog::Info("Joining possibly existing room", {{"accessCode", accessCode}});
    // Any failure of the join by name is answered with a create.
    RoomOps::RoomPtr room =
        (co_await RoomOps::Try(RoomOps::Join(*_client, accessCode, options, GameStateFactory()))).room;
    if (!self.IsValid())
        co_return;
    // An empty pointer means the join by name failed; Try hands that back as a result here instead
    // of ending the coroutine.
    if (!room) {
        NetLog::Info("Creating new room", {{"accessCode", accessCode}});
        // Two hosts with one access code race here: the loser joins the winner's room.
        room = co_await RoomOps::CreateOrJoinById(*_client, std::string(GameRoomName), options, GameStateFactory());
        if (!self.IsValid())
            co_return;
    }
    Enter(std::move(room), "Room created: ");
}

Core::Task<> NetworkManager::JoinRoom(std::string endpoint, std::string accessCode, Detective character)
{
    CreateClient(endpoint);
    const Rooms::Options options = JoinOptions(character);
    const Core::Handle<NetworkManager> self(this);
    NetLog::Info("Joining room", {{"accessCode", accessCode}});
    RoomOps::RoomPtr room = co_await RoomOps::JoinById(*_client, accessCode, options, GameStateFactory());
    if (!self.IsValid())
        co_return;
    Enter(std::move(room), "Room joined: ");
}

void NetworkManager::Enter(std::shared_ptr<Rooms::Room> room, std::string_view logText)
{
    // The previous room's handlers go before the pointer is replaced, so its late events cannot be
    // taken for events of the new room.
    UnregisterRoomEvents();
    S().room = std::move(room);
    RegisterRoomEvents(true);
    // Set before OnConnect can be raised below, because a listener that sends a message at once
    // would otherwise count as outside a room and lose it.
    S().isInRoom = true;
    NetLog::Info(logText, {{"RoomId", S().room->RoomId()}});
    // The first state may have come in the same network pump as the join answer.
    if (S().room->HasState())
        OnFirstState(true);
}

Core::Task<> NetworkManager::Leave()
{
    if (!S().isInRoom)
        co_return;
    // Cleared before the leave, so the close event that follows finds the flag false in
    // RunRoomLeave and starts no reconnection or alert. The room pointer stays set.
    S().isInRoom = false;
    if (S().room)
        S().room->Leave(true);
    co_return;
}

Core::Task<> NetworkManager::AutoCreateOrJoin()
{
    CreateClient(autostartEndpoint);
    const Core::Handle<NetworkManager> self(this);
    bool roomMissing = false;
    try {
        // Joins as the other detective, because the instance that created the room took
        // autostartDetective.
        co_await JoinRoom(autostartEndpoint, autostartRoomId, Other(autostartDetective));
    } catch (const MatchmakingError& error) {
        if (error.Code() != MatchmakingError::RoomNotFound)
            throw;
        // C++ does not allow co_await inside a catch block, so the handler just records the result
        // and the create runs after it.
        roomMissing = true;
    }
    if (roomMissing && self.IsValid())
        co_await CreateRoom(autostartEndpoint, autostartRoomId, autostartDetective);
}

// Enter passes true. A reconnection passes false, because RunRoomLeave raises OnConnect itself and
// a second first-state handler would raise it twice.
void NetworkManager::RegisterRoomEvents(bool withFirstState)
{
    Rooms::Room& room = *S().room;
    _roomEvents.push_back(room.OnError([this](int code, const std::string& message) { OnRoomError(code, message); }));
    _roomEvents.push_back(room.OnJoin([this] { OnRoomJoin(); }));
    _roomEvents.push_back(room.OnLeave([this](int code) { OnRoomLeave(code); }));
    if (withFirstState)
        _roomEvents.push_back(room.OnStateChange([this](Rooms::SyncRoot&, bool isFirst) { OnFirstState(isFirst); }));
}

void NetworkManager::UnregisterRoomEvents()
{
    for (auto& subscription : _roomEvents)
        subscription.Unsubscribe();
    _roomEvents.clear();
    // Also ends a wait for the first state after a reconnection, whose handler is kept apart from
    // _roomEvents.
    _reconnectFirstState.Unsubscribe();
}

void NetworkManager::OnFirstState(bool isFirstState)
{
    if (isFirstState)
        OnConnect().Invoke();
}

void NetworkManager::OnRoomJoin() { NetLog::Log("OnRoomJoin"); }

void NetworkManager::OnRoomError(int code, const std::string& message)
{
    NetLog::Warn("Room error", {{"code", NetLog::Text(code)}, {"message", message}});
}

// The room's callback cannot wait for a coroutine, so the work is started here and left to finish
// by itself.
void NetworkManager::OnRoomLeave(int code) { Detach(RunRoomLeave(code)); }

void NetworkManager::ReturnToMainMenu()
{
    if (S().returnToMainMenu)
        S().returnToMainMenu();
    else
        Detach(Leave());
}

Core::Task<> NetworkManager::RunRoomLeave(int code)
{
    // A close that follows our own Leave() stops here, since Leave() has already cleared the flag.
    if (!S().isInRoom)
        co_return;
    const Core::Handle<NetworkManager> self(this);
    if (!RoomOps::IsTransportLoss(code)) {
        // A close the server meant: nothing to reconnect to, and the player is told why.
        NetLog::Warn("Game room closed by the server, returning to main menu",
                     {{"code", NetLog::Text(code)}, {"reason", S().room ? S().room->CloseReason() : std::string()}});
        LeaveForMainMenu(UI::CloseAlertText(code, UI::ClosedRoom::Game));
        co_return;
    }
    UI::ModalManager::Loading(ReconnectingText);
    OnDisconnect().Invoke();
    // Copied from the old room now, because that room is replaced once the reconnection succeeds.
    const std::string token = S().room ? S().room->ReconnectionToken() : std::string();
    // A named plan: g++ 12 cannot compile a braced list inside co_await.
    RoomOps::ReconnectPlan plan{_maxReconnectionAttempts, _millisecondsRetryDelay / 1000.0, "Game disconnected, attempting to reconnect",
                                [self] { return self.IsValid(); }, [] { return S().isInRoom; },
                                0.0, {}};
    // The plan allows 10 attempts with a delay of 5000 / 1000.0 = 5.0 seconds. Its two callbacks
    // report whether this manager still exists and whether the player is still in the room, so a
    // Leave() during the retries can be noticed.
    RoomOps::ReconnectOutcome outcome =
        co_await RoomOps::ReconnectWithRetries(_client, token, GameStateFactory(), std::move(plan));
    // Returns before anything below uses this, the room or the menu.
    if (outcome.end == RoomOps::ReconnectEnd::Abandoned)
        co_return;
    if (outcome.end == RoomOps::ReconnectEnd::Reconnected) {
        // Before anything can send into the new room: what the server never read goes first, in order.
        if (S().room)
            RoomOps::ResendAfterReconnection(*outcome.room, *S().room);
        // Follows the resend, which needs both rooms: the next assignment drops this reference to
        // the old one.
        UnregisterRoomEvents();
        S().room = std::move(outcome.room);
        RegisterRoomEvents(false);
        Schema::GameState* state = State();
        // A player count above zero is taken as the sign that the state has already arrived. With
        // 0 players the tree may still be the empty one from the factory, so OnConnect waits for a
        // state change.
        if (state != nullptr && state->players().Count() > 0) {
            OnConnect().Invoke();
            NetLog::Info("State was not empty after reconnect, successfully reconnected!");
            UI::ModalManager::CloseLoading(false);
        } else {
            NetLog::Warn("State is empty after reconnect, waiting for the next state change");
            // The handler stays subscribed after its first call, so later state changes reach it
            // too. The flag makes them do nothing, and being shared it holds for copies of the
            // lambda as well.
            auto done = std::make_shared<bool>(false);
            _reconnectFirstState = S().room->OnStateChange([this, done](Rooms::SyncRoot&, bool isFirst) {
                if (*done)
                    return;
                *done = true;
                // The first change must be the full first state. A later patch arriving in its
                // place means the tree cannot be relied on, so the player goes back to the menu.
                if (isFirst) {
                    OnConnect().Invoke();
                    NetLog::Info("Successfully reconnected!");
                    UI::ModalManager::CloseLoading(false);
                } else {
                    const std::runtime_error error("First state not received after reconnect");
                    NetLog::ExceptionError("First state not received after reconnect, returning to main menu", error);
                    UI::ModalManager::CloseLoading(false);
                    ReturnToMainMenu();
                }
            });
        }
        co_return;
    }
    // The loading modal opened before the retries is closed before the alert is shown.
    UI::ModalManager::CloseLoading(false);
    NetLog::Warn("Failed to reconnect, returning to main menu", {{"roomGone", NetLog::Text(outcome.roomGone)}});
    LeaveForMainMenu(outcome.roomGone ? UI::RoomGoneAlertText(UI::ClosedRoom::Game)
                                      : UI::UnreachableAlertText(UI::ClosedRoom::Game));
}

void NetworkManager::LeaveForMainMenu(std::string_view alertText)
{
    UnregisterRoomEvents();
    // Cleared before the return to the menu, so the Leave() that ReturnToMainMenu falls back on
    // ends at once for a room that is already gone.
    S().isInRoom = false;
    ReturnToMainMenu();
    UI::ModalManager::Alert(alertText);
}

void NetworkBehaviour::Keep(std::function<void()> unsubscribe)
{
    Rooms::Subscription subscription(std::move(unsubscribe));
    // With no current tree the action is not stored, and the local subscription runs it when this
    // function ends.
    if (_state != nullptr)
        _subscriptions.push_back(std::move(subscription));
}

void NetworkBehaviour::Connect()
{
    // A new room or a reconnection brings a new tree: the old one's handlers go first.
    Detach();
    Schema::GameState* state = NetworkManager::State();
    if (state == nullptr)
        return;
    // Must be set before the subclass subscribes: Keep tests _state and would otherwise undo each
    // subscription as soon as it was made.
    _state = state;
    OnEnableOrConnect(*state);
}

void NetworkBehaviour::Detach()
{
    // Cleared first, so a Keep() called while the actions below run does not store a subscription
    // to the tree being dropped.
    _state = nullptr;
    // Taken out first: an unsubscribe that re-enters (a handler list firing) sees an empty list.
    auto subscriptions = std::exchange(_subscriptions, {});
    subscriptions.clear();
}

void NetworkBehaviour::OnEnable()
{
    // OnConnect may have been raised before this component was enabled, so an existing room is
    // picked up here. If it is raised again later, Connect drops these subscriptions before making
    // new ones.
    if (NetworkManager::IsInRoom())
        Connect();
    _onConnect = NetworkManager::OnConnect().Subscribe([this] { Connect(); });
    _onDisconnect = NetworkManager::OnDisconnect().Subscribe([this] { Detach(); });
}

void NetworkBehaviour::OnDisable()
{
    // The event subscriptions end before the tree is dropped, so an OnConnect cannot attach a
    // disabled component again.
    _onConnect.Unsubscribe();
    _onDisconnect.Unsubscribe();
    Detach();
}

} // namespace Brindlecove::Network
