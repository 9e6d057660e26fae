// SPDX-License-Identifier: MIT
#include "game/matchmaker/matchmaker_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/close_alerts.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/client_identity.hpp"
#include "game/network/client_settings.hpp"
#include "game/network/matchmaking_error.hpp"
#include "game/network/net_log.hpp"
#include "game/network/room_ops.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

namespace Brindlecove::Matchmaker {

namespace {

namespace RoomOps = Network::RoomOps;

// Keeps one lobby connection for the whole process and carries it through create, join, loss and
// reconnection. Creating and joining gather their options and meet in CreateOrJoinLobby, which
// walks the endpoints until Connect yields a room, then stores it here and subscribes to its
// events. The room's leave event starts RunLobbyLeave, which either swaps in a reconnected room or
// goes back to the main menu. isInLobby tells a wanted leave from a loss: it has to be cleared
// before the room is closed, so that the leave event finds nothing to recover.
struct Statics {
    std::shared_ptr<Rooms::Room> lobby;
    bool isInLobby = false;
    Core::Event<> onReconnect;
};

Statics& S()
{
    static Statics statics;
    return statics;
}

Rooms::SyncRootFactory LobbyStateFactory()
{
    return [] { return std::make_unique<Schema::LobbyState>(); };
}

std::string_view OperationName(MatchmakerOperation operation)
{
    switch (operation) {
    case MatchmakerOperation::Join: return "Join";
    case MatchmakerOperation::Create: return "Create";
    }
    return "Unknown";
}

// The display name, not only a name given on the command line: a player
// signed in to the platform services shows under that name in the lobby.
void AddName(Rooms::Options& options)
{
    const Brindlecove::Player* player = Brindlecove::Player::localPlayer();
    if (player == nullptr)
        return;
    if (auto name = player->DisplayName())
        options["name"] = std::move(*name);
}

std::vector<std::string> SplitList(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The bound includes the size so that the last item is handled like the others. For "a, ,b"
    // the items are "a", " " and "b"; the blank one is dropped, start ends at 6, past the size of
    // 5, and the loop stops. An empty text gives an empty list.
    while (start <= text.size()) {
        std::size_t end = text.find(',', start);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(start, end - start);
        const auto first = item.find_first_not_of(" \t");
        const auto last = item.find_last_not_of(" \t");
        if (first != std::string::npos)
            out.push_back(item.substr(first, last - first + 1));
        start = end + 1;
    }
    return out;
}

} // namespace

MatchmakerManager::MatchmakerManager() = default;
MatchmakerManager::~MatchmakerManager() = default;

Rooms::Room* MatchmakerManager::Lobby() noexcept { return S().lobby.get(); }
// Follows the stored room and not isInLobby, so it can still give the old room's state after
// Leave.
Schema::LobbyState* MatchmakerManager::State() noexcept { return S().lobby ? S().lobby->StateAs<Schema::LobbyState>() : nullptr; }
bool MatchmakerManager::IsInLobby() noexcept { return S().isInLobby; }
Core::Event<>& MatchmakerManager::OnReconnect() noexcept { return S().onReconnect; }

std::vector<std::string> MatchmakerManager::EndpointsFromSettings(std::optional<std::string> commandLine,
                                                                  std::optional<std::string> preference)
{
    for (const auto* source : {&commandLine, &preference}) {
        if (*source) {
            // A source that holds only commas and blanks counts as not given: "," on the command
            // line falls through to the preference.
            auto list = SplitList(**source);
            if (!list.empty())
                return list;
        }
    }
    return {std::string(DefaultEndpoint)};
}

void MatchmakerManager::OnInstanceDestroy()
{
    _lobbyEvents.clear();
    _transportClosed.Unsubscribe();
    auto leaving = Leave();
    (void)leaving;
}

Core::Task<> MatchmakerManager::CreateLobby(Detective defaultFirstPlayer)
{
    Rooms::Options options;
    options["defaultFirstPlayer"] = std::string(ToName(defaultFirstPlayer));
    AddName(options);
    co_await CreateOrJoinLobby(MatchmakerOperation::Create, std::move(options), std::nullopt);
}

Core::Task<> MatchmakerManager::JoinLobby(std::string accessCode)
{
    Rooms::Options options;
    AddName(options);
    co_await CreateOrJoinLobby(MatchmakerOperation::Join, std::move(options), std::move(accessCode));
}

Core::Task<> MatchmakerManager::CreateOrJoinLobby(MatchmakerOperation operation, Rooms::Options options,
                                                  std::optional<std::string> accessCode)
{
    // A copy, because the loop below suspends and the public list could change meanwhile.
    const std::vector<std::string> endpoints = ProductionMatchmakerEndpoints;
    if (ensureLocalServer && !ensureLocalServer())
        throw LocalServerUnavailable();
    // Set here so that create and join both carry them; values the caller put under these keys are
    // overwritten.
    options["version"] = Network::ApplicationVersion();
    options["platform"] = Network::PlatformName();
    const Core::Handle<MatchmakerManager> self(this);
    int i = 0;
    for (const std::string& endpoint : endpoints) {
        ++i;
        NetLog::Info("Connecting to the matchmaker, trying endpoint " + std::to_string(i),
                     {{"operation", std::string(OperationName(operation))},
                      {"endpoint", endpoint},
                      {"accessCode", accessCode.value_or("")}});
        if (i == 1)
            UI::ModalManager::Loading("Connecting to the server");
        else
            UI::ModalManager::Loading("Connecting to the server, using method " + std::to_string(i) + " of " +
                                      std::to_string(endpoints.size()));

        // Try hands a failure back as data, so the loop can go on to the next endpoint. The
        // references passed to Connect stay valid across the wait because their objects live in
        // this coroutine's frame.
        RoomOps::Attempt attempt = co_await RoomOps::Try(Connect(endpoint, operation, options, accessCode));
        RoomOps::RoomPtr lobby = std::move(attempt.room);
        if (!self.IsValid())
            co_return;
        if (lobby) {
            // Drops the lobby handlers on an earlier room before the new one takes its place, so
            // that its events are not taken for the current lobby's.
            UnregisterLobbyEvents();
            S().lobby = std::move(lobby);
            RegisterLobbyEvents();
            _transportClosed = S().lobby->OnLeave([this](int code) { OnClose(code); });
            OnOpen();
            // Set after the room is stored and subscribed: until then senders drop their messages
            // and RunLobbyLeave ignores a leave event.
            S().isInLobby = true;
            NetLog::Info("Successfully connected to the matchmaker", {{"RoomId", S().lobby->RoomId()}});
            co_return;
        }
        // The remaining endpoints are skipped and the caller gets the original exception instead
        // of the general one below.
        if (attempt.roomGone)
            std::rethrow_exception(attempt.failure);
        NetLog::ExceptionWarn("Error connecting to the matchmaker (method " + std::to_string(i) + ")", attempt.failure);
    }
    // Also reached when the endpoint list is empty.
    throw std::runtime_error("Failed to connect to the matchmaker");
}

Core::Task<RoomOps::RoomPtr> MatchmakerManager::Connect(const std::string& endpoint, MatchmakerOperation operation,
                                                       const Rooms::Options& options,
                                                       const std::optional<std::string>& accessCode)
{
    // After a success the client stays here, and RunLobbyLeave reconnects through it to the
    // endpoint that worked.
    _client = Network::MakeRoomClient(endpoint);
    if (operation == MatchmakerOperation::Create)
        co_return co_await RoomOps::Create(*_client, std::string(LobbyRoomName), options, LobbyStateFactory());
    if (operation == MatchmakerOperation::Join)
        co_return co_await RoomOps::JoinById(*_client, accessCode.value_or(""), options, LobbyStateFactory());
    throw std::runtime_error("Unknown operation: " + std::string(OperationName(operation)));
}

Core::Task<> MatchmakerManager::Leave()
{
    if (!S().isInLobby)
        co_return;
    // Cleared before the room is closed, or the leave event would be handled as a loss or a server
    // close. The room itself stays stored.
    S().isInLobby = false;
    NetLog::Log("Leaving Lobby");
    if (S().lobby)
        S().lobby->Leave(true);
}

void MatchmakerManager::RegisterLobbyEvents()
{
    Rooms::Room& lobby = *S().lobby;
    _lobbyEvents.push_back(lobby.OnError([this](int code, const std::string& message) { OnLobbyError(code, message); }));
    _lobbyEvents.push_back(lobby.OnJoin([this] { OnLobbyJoin(); }));
    _lobbyEvents.push_back(lobby.OnLeave([this](int code) { OnLobbyLeave(code); }));
}

void MatchmakerManager::UnregisterLobbyEvents()
{
    for (auto& subscription : _lobbyEvents)
        subscription.Unsubscribe();
    _lobbyEvents.clear();
}

void MatchmakerManager::OnLobbyJoin() { NetLog::Log("OnLobbyJoin"); }

void MatchmakerManager::OnLobbyError(int code, const std::string& message)
{
    NetLog::Warn("Lobby error", {{"code", NetLog::Text(code)}, {"message", message}});
}

void MatchmakerManager::OnOpen() { NetLog::Log("On open connection"); }

void MatchmakerManager::OnClose(int) { NetLog::Log("On close connection"); }

void MatchmakerManager::OnLobbyLeave(int code)
{
    // The event handler cannot wait for a reconnection, so the coroutine is started and its task
    // dropped.
    auto sequence = RunLobbyLeave(code);
    (void)sequence;
}

Core::Task<> MatchmakerManager::RunLobbyLeave(int code)
{
    // A cleared flag means that Leave or the way back to the main menu has already dealt with
    // this.
    if (!S().isInLobby)
        co_return;
    NetLog::Info("Lobby Leave", {{"code", NetLog::Text(code)}});
    const Core::Handle<MatchmakerManager> self(this);
    if (!RoomOps::IsTransportLoss(code)) {
        // A close the server meant: nothing to reconnect to, and the player is told why.
        NetLog::Warn("Lobby closed by the server, returning to main menu",
                     {{"code", NetLog::Text(code)}, {"reason", S().lobby ? S().lobby->CloseReason() : std::string()}});
        LeaveForMainMenu(UI::CloseAlertText(code, UI::ClosedRoom::Lobby));
        co_return;
    }
    // The player may stop waiting: Cancel leaves the lobby for the main menu.
    UI::ModalManager::Loading("Connection lost, reconnecting...", [self] {
        NetLog::Info("Reconnection to the lobby cancelled by the player");
        // Clearing isInLobby here is also what the plan below looks at to see that the lobby is no
        // longer wanted.
        auto leaving = Leave();
        (void)leaving;
        if (self.IsValid() && self->_mainMenuHandler)
            self->_mainMenuHandler();
    });
    // Read from the lost room, which stays stored until a reconnected one replaces it.
    const std::string token = S().lobby ? S().lobby->ReconnectionToken() : std::string();
    // A named plan: g++ 12 cannot compile a braced list inside co_await.
    RoomOps::ReconnectPlan plan{_maxReconnectionAttemptsOnDisconnect, _millisecondsRetryDelay / 1000.0,
                                "Attempting to reconnect to lobby", [self] { return self.IsValid(); },
                                [] { return S().isInLobby; }, SeatWindowSeconds,
                                [self] { return self.IsValid() ? self->GetEngine().UnscaledTime() : 0.0; }};
    RoomOps::ReconnectOutcome outcome =
        co_await RoomOps::ReconnectWithRetries(_client, token, LobbyStateFactory(), std::move(plan));
    // Nothing more to do: no alert is shown and no member is touched, as the manager may be gone.
    if (outcome.end == RoomOps::ReconnectEnd::Abandoned)
        co_return;
    if (outcome.end == RoomOps::ReconnectEnd::Reconnected) {
        // Needs both rooms at once, so it comes before the move that lets the old one go.
        if (S().lobby)
            RoomOps::ResendAfterReconnection(*outcome.room, *S().lobby);
        UnregisterLobbyEvents();
        S().lobby = std::move(outcome.room);
        RegisterLobbyEvents();
        // Raised once State reads from the new room, because StartGameManager subscribes again
        // from inside this event.
        OnReconnect().Invoke();
        NetLog::Info("Successfully reconnected!");
        UI::ModalManager::CloseLoading(false);
        co_return;
    }
    UI::ModalManager::CloseLoading(false);
    NetLog::Warn("Failed to reconnect, returning to main menu", {{"roomGone", NetLog::Text(outcome.roomGone)}});
    LeaveForMainMenu(outcome.roomGone ? UI::RoomGoneAlertText(UI::ClosedRoom::Lobby)
                                      : UI::UnreachableAlertText(UI::ClosedRoom::Lobby));
}

void MatchmakerManager::LeaveForMainMenu(std::string_view alertText)
{
    NetLog::Info("Left lobby, unregistering callbacks");
    UnregisterLobbyEvents();
    // Cleared directly and not through Leave: the connection has ended by the time either path
    // gets here, so there is no room to close.
    S().isInLobby = false;
    if (_mainMenuHandler)
        _mainMenuHandler();
    UI::ModalManager::Alert(alertText);
}

} // namespace Brindlecove::Matchmaker
