// SPDX-License-Identifier: MIT
#include "game/matchmaker/start_game_manager.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/matchmaker/allocation_endpoint.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/net_log.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"

#include <exception>
#include <stdexcept>
#include <utility>

namespace Brindlecove::Matchmaker {

namespace {

using Network::MatchmakerCommands;
using Network::NetworkManager;
using ConnectionStatus = MatchmakerCommands::ConnectionStatus;
using UI::ModalManager;

// Takes two players from the lobby into a shared game room and then into the first level.
// StartGame only asks for an allocation; the answer arrives as a change of the lobby state and
// leads to OnAllocationUpdated, where the host connects at once and the other player normally
// waits for the host. Connection progress is published as each player's status in the lobby, and
// changes there run CheckPlayersConnectionStatus, which starts the game, requests another
// allocation or lets the waiting player connect. _isConnectingToServer, _isTryingToConnect and
// _isStartingGame keep these event-driven steps from overlapping.
class ConnectionTimeoutException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

void Run(std::function<void()>& action)
{
    // The slot is emptied before the call, so a detach runs at most once even if it throws or
    // leads back here. An empty slot is skipped.
    if (auto detach = std::exchange(action, {}))
        detach();
}

std::string Text(const Rooms::Text& text) { return text.value_or(""); }

} // namespace

StartGameManager::StartGameManager() = default;
StartGameManager::~StartGameManager() = default;

void StartGameManager::Activate(bool isHost)
{
    // Stored before the component is enabled, since the callbacks registered in OnEnable lead to
    // code that reads it.
    _isHost = isHost;
    SetEnabled(true);
    GetGameObject().SetActive(true);
}

void StartGameManager::OnEnable()
{
    if (!MatchmakerManager::IsInLobby())
        return;
    SubscribeLobby();
    _onReconnect = MatchmakerManager::OnReconnect().Subscribe([this] { OnReconnect(); });
    _onConnect = NetworkManager::OnConnect().Subscribe([this] { OnConnectedToServer(); });
    _onDisconnect = NetworkManager::OnDisconnect().Subscribe([this] { OnDisconnectedFromServer(); });
}

void StartGameManager::OnDisable()
{
    // Lets RunStartSequence run again after the component is next enabled.
    _isStartingGame = false;
    _onReconnect.Unsubscribe();
    _onConnect.Unsubscribe();
    _onDisconnect.Unsubscribe();
    if (NetworkManager::IsInRoom()) {
        Run(_serverOnAddDetach);
        Run(_serverOnRemoveDetach);
    }
    if (MatchmakerManager::IsInLobby())
        UnsubscribeLobby();
}

void StartGameManager::SubscribeLobby()
{
    Schema::LobbyState* state = MatchmakerManager::State();
    if (state == nullptr)
        return;
    // The matchmaker may change the allocation's fields or put a new record
    // in its place; either way is an allocation change.
    _allocRecordDetach = state->allocation().OnChange([this] { OnAllocationUpdated(); });
    _allocOnChangeDetach = state->OnAllocationChange(
        [this](Schema::Allocation* const&, Schema::Allocation* const&) {
            // The old detach belongs to the replaced record. It goes first, then the record now in
            // the state is subscribed, and the update runs last so that it acts on the new values.
            Run(_allocRecordDetach);
            if (Schema::LobbyState* current = MatchmakerManager::State())
                _allocRecordDetach = current->allocation().OnChange([this] { OnAllocationUpdated(); });
            OnAllocationUpdated();
        },
        false);
    _playerOnAddDetach = state->players().OnAdd([this](const std::string&, Schema::LobbyPlayer&) { OnPlayersAddedOrRemoved(); }, true);
    _playerOnRemoveDetach = state->players().OnRemove([this](const std::string&, Schema::LobbyPlayer&) { OnPlayersAddedOrRemoved(); });
}

void StartGameManager::UnsubscribeLobby()
{
    Run(_allocOnChangeDetach);
    Run(_allocRecordDetach);
    Run(_playerOnAddDetach);
    Run(_playerOnRemoveDetach);
    for (auto& detach : std::exchange(_playersOnChangeDetach, {}))
        if (detach)
            detach();
}

void StartGameManager::RenewPlayerSubscriptions()
{
    // The detaches are stored without their player, so one cannot be dropped alone and the whole
    // set is rebuilt. When a second player joins, the one old detach runs and two new
    // subscriptions are made; without the clearing, the first player's changes would be checked
    // twice.
    for (auto& detach : std::exchange(_playersOnChangeDetach, {}))
        if (detach)
            detach();
    Schema::LobbyState* state = MatchmakerManager::State();
    if (state == nullptr)
        return;
    for (auto [key, member] : state->players()) {
        (void)key;
        _playersOnChangeDetach.push_back(member.OnChange([this] {
            auto check = CheckPlayersConnectionStatus();
            (void)check;
        }));
    }
}

void StartGameManager::OnPlayersAddedOrRemoved()
{
    NetLog::Log("Player added or removed");
    RenewPlayerSubscriptions();
}

void StartGameManager::OnReconnect()
{
    // The reconnected lobby has its own state object, so handlers on the old one would hear
    // nothing more. The player subscriptions are renewed explicitly and do not depend on an add
    // event.
    UnsubscribeLobby();
    SubscribeLobby();
    RenewPlayerSubscriptions();
}

void StartGameManager::OnConnectedToServer()
{
    NetLog::Log("Connected to server");
    Schema::GameState* state = NetworkManager::State();
    if (state == nullptr)
        return;
    // Assigning over a stored detach would lose it, so those from an earlier connection run first.
    Run(_serverOnAddDetach);
    Run(_serverOnRemoveDetach);
    // Needed for the old connection strategy, where CheckPlayersConnectionStatus counts the
    // players in the game room: a player entering or leaving there has to trigger the check.
    auto onServerPlayerChange = [this](const std::string& key, Schema::GamePlayer& value) {
        NetLog::Log("Server player change", {{"key", key}, {"value", "Player{character=" + Text(value.character()) + "}"}});
        auto check = CheckPlayersConnectionStatus();
        (void)check;
    };
    _serverOnAddDetach = state->players().OnAdd(onServerPlayerChange, true);
    _serverOnRemoveDetach = state->players().OnRemove(onServerPlayerChange);
}

void StartGameManager::OnDisconnectedFromServer()
{
    NetLog::Log("Disconnected from server");
    // A failing detach is logged and kept out of the disconnect event. Run has emptied its slot by
    // then, so it is not tried again.
    try {
        Run(_serverOnAddDetach);
        Run(_serverOnRemoveDetach);
    } catch (const std::exception& error) {
        NetLog::ExceptionWarn("Failed to remove player change listener", error);
    }
}

Core::Task<> StartGameManager::StartGame()
{
    Schema::LobbyState* state = MatchmakerManager::State();
    if (state == nullptr || state->players().Count() < 2) {
        ModalManager::Alert("This game is designed to be played by two players. Before you start, the other player "
                            "needs to join first.");
        co_return;
    }
    if (BothChoseOneDetective(*state)) {
        ModalManager::Alert("You both chose the same detective. One of you needs to choose the other one.");
        co_return;
    }
    ModalManager::Loading("Creating game...");
    try {
        // Completion means only that the request was handed over. The loading overlay stays up
        // until the allocation change reaches OnAllocationUpdated.
        co_await MatchmakerCommands::GetAllocationCommand();
    } catch (const std::exception& error) {
        ModalManager::Alert("Failed getting a server allocation");
        NetLog::ExceptionError("Failed getting a server allocation", error);
    }
}

bool StartGameManager::BothChoseOneDetective(const Schema::LobbyState& state)
{
    std::vector<std::string> chosen;
    for (auto [key, member] : state.players()) {
        (void)key;
        const std::string character = Text(member.character());
        // Players without a choice are left out, so they never count as a clash: "OldDog" and ""
        // leave one entry and give false, while "Ally" and "Ally" leave two equal ones and give
        // true.
        if (!character.empty()) chosen.push_back(character);
    }
    return chosen.size() == 2 && chosen[0] == chosen[1];
}

bool StartGameManager::IsOtherPlayerUsingOldConnectionStrategy() const
{
    const Schema::LobbyState* state = MatchmakerManager::State();
    const std::size_t count = state ? state->players().Count() : 0;
    NetLog::Info("Checking if the other player is using old connection strategy",
                 {{"state", "LobbyState{players=" + std::to_string(count) + ", gameStarted=" +
                                NetLog::Text(state != nullptr && state->gameStarted()) + "}"}});
    if (count < 2)
        return false;
    bool old = false;
    for (auto [key, member] : state->players()) {
        (void)key;
        NetLog::Info("Checking if the other player is using old connection strategy",
                     {{"gameVersion", Text(member.gameVersion())},
                      {"name", Text(member.name())},
                      {"gamePlatform", Text(member.gamePlatform())}});
        // A missing or empty version marks the old strategy. The loop covers this player's own
        // entry too, so the result says that some member lacks a version, not which one.
        if (!member.gameVersion() || member.gameVersion()->empty())
            old = true;
    }
    if (old)
        NetLog::Info("Other player is using old connection strategy");
    return old;
}

std::optional<StartGameManager::AllocationInfo> StartGameManager::CurrentAllocation() const
{
    const Schema::LobbyState* state = MatchmakerManager::State();
    if (state == nullptr)
        return std::nullopt;
    const Schema::Allocation& allocation = state->allocation();
    // The texts are copied, so a connection attempt can keep them across its waits while the
    // lobby's record changes or is replaced.
    return AllocationInfo{Text(allocation.status()), Text(allocation.ip()), allocation.port(), allocation.secure()};
}

void StartGameManager::OnAllocationUpdated()
{
    NetLog::Info("Allocation updated");
    const Schema::LobbyState* state = MatchmakerManager::State();
    // Changes that arrive during a running connection are ignored; that attempt goes on with the
    // copy it was given.
    if (_isConnectingToServer || state == nullptr || !state->gameStarted())
        return;
    // Holds a value here because the state was checked just above; the dereferences below rely on
    // that.
    const auto allocation = CurrentAllocation();
    if (allocation->status == "capacity-full") {
        ModalManager::Alert("Failed connecting to the game servers, please try again later. If the problem persists, "
                            "please contact us at " +
                            supportContactAddress);
        NetLog::ExceptionError("Failed connecting to the game servers",
                               std::runtime_error("Failed connecting to the game servers"));
        // Stops the timeout as well, so that its alert does not follow this one.
        OnConnectionFinalized();
        return;
    }
    if (_isHost) {
        ModalManager::Loading("Connecting to the game server...");
        NetLog::Info("As host, connect to the game server");
        // Remembered before connecting, because CheckPlayersConnectionStatus reads it once
        // statuses start to change.
        _isOtherPlayerUsingOldConnectionStrategy = IsOtherPlayerUsingOldConnectionStrategy();
        auto connecting = ConnectToGameServer(*allocation);
        (void)connecting;
        return;
    }
    ModalManager::Loading("Connecting to the game server...");
    // Started even when this player only waits, so a host that never connects ends in the timeout
    // alert. ConnectToGameServer calls it again later, which then changes nothing and does not
    // extend the time.
    StartConnectionTimeout();
    _isOtherPlayerUsingOldConnectionStrategy = IsOtherPlayerUsingOldConnectionStrategy();
    if (_isOtherPlayerUsingOldConnectionStrategy) {
        NetLog::Info("Other player is using old connection strategy, connect to the game server");
        auto connecting = ConnectToGameServer(*allocation);
        (void)connecting;
    } else {
        NetLog::Info("Other player is using new connection strategy, wait for the host to connect");
    }
}

Detective StartGameManager::GetCharacterChosenByThePlayer() const
{
    const Schema::LobbyState* state = MatchmakerManager::State();
    const Rooms::Room* lobby = MatchmakerManager::Lobby();
    if (state == nullptr || lobby == nullptr)
        return Detective::OldDog;
    for (auto [key, member] : state->players()) {
        (void)key;
        // The own entry is found by the lobby session id. A text other than "OldDog", the empty
        // one included, gives Ally; only a missing state, lobby or entry gives the OldDog
        // fallback.
        if (member.sessionId() && *member.sessionId() == lobby->SessionId())
            return Text(member.character()) == "OldDog" ? Detective::OldDog : Detective::Ally;
    }
    return Detective::OldDog;
}

Core::Task<> StartGameManager::ConnectToGameServer(AllocationInfo allocation)
{
    if (_isConnectingToServer)
        co_return;
    // Set before the first wait, so a second call made meanwhile returns at the check above.
    _isConnectingToServer = true;
    StartConnectionTimeout();
    const Core::Handle<StartGameManager> self(this);
    co_await MatchmakerCommands::SetConnectionStatusPlayerCommand(ConnectionStatus::Connecting);
    if (!self.IsValid())
        co_return;

    int attempts = _retriesPerEachNewAllocation;
    while (attempts > 0) {
        bool connected = false;
        std::string endpoint;
        try {
            // Throws unless the status is "allocated". The handler below logs that, and it uses up
            // one attempt like a failed connection.
            endpoint = AllocationEndpoint::GetEndpoint(allocation.status, allocation.ip, allocation.port,
                                                       allocation.secure);
            NetLog::Info("Connecting to game server", {{"endpoint", endpoint},
                                                       {"allocationIP", allocation.ip},
                                                       {"allocationPort", std::to_string(allocation.port)},
                                                       {"allocationStatus", allocation.status}});
            NetworkManager* network = NetworkManager::Instance();
            const Rooms::Room* lobby = MatchmakerManager::Lobby();
            if (network == nullptr || lobby == nullptr)
                throw std::runtime_error("No game-room client or lobby to connect with");
            // The lobby's room id serves as the game room's access code, which both players know
            // without exchanging anything more: the host creates the room under it and the other
            // player joins with it.
            const std::string accessCode = lobby->RoomId();
            const Detective character = GetCharacterChosenByThePlayer();
            if (_isHost)
                co_await network->CreateRoom(endpoint, accessCode, character);
            else
                co_await network->JoinRoom(endpoint, accessCode, character);
            connected = true;
        } catch (const NotAllocatedException& error) {
            NetLog::ExceptionError("Not allocated exception", error);
        } catch (const std::exception& error) {
            NetLog::ExceptionWarn("Failed connecting to a game server", error);
        }
        if (!self.IsValid())
            co_return;
        // _isConnectingToServer stays set after a success, so later allocation changes do not
        // connect again. OnConnectionFinalized clears it.
        if (connected) {
            co_await MatchmakerCommands::SetConnectionStatusPlayerCommand(ConnectionStatus::Connected);
            NetLog::Info("Connected to game server", {{"endpoint", endpoint}});
            co_return;
        }
        // Waited for out here because C++ allows no co_await inside a catch handler.
        co_await Core::Delay(_millisecondsBetweenAttempts / 1000.0);
        if (!self.IsValid())
            co_return;
        --attempts;
    }
    NetLog::Warn("Failed connecting to a game server, requesting another allocation");
    // The host sees this status in CheckPlayersConnectionStatus and requests another allocation.
    // Clearing _isConnectingToServer then lets the next allocation change in, while
    // _isTryingToConnect stays set, so one timeout spans the attempts on all allocations.
    co_await MatchmakerCommands::SetConnectionStatusPlayerCommand(ConnectionStatus::FailedToConnect);
    if (self.IsValid())
        _isConnectingToServer = false;
}

Core::Task<> StartGameManager::CheckPlayersConnectionStatus()
{
    bool hostConnected = false;
    bool oneFailed = false;
    bool bothConnected = true;
    const bool old = _isOtherPlayerUsingOldConnectionStrategy;
    const Schema::LobbyState* state = MatchmakerManager::State();
    if (state == nullptr)
        co_return;
    NetLog::Info("Checking players connection status", {{"gameStarted", NetLog::Text(state->gameStarted())},
                                                         {"Count", std::to_string(state->players().Count())}});
    if (!state->gameStarted())
        co_return;
    for (auto [key, member] : state->players()) {
        (void)key;
        const std::string status = Text(member.connectionStatus());
        NetLog::Info("Checking player connection status", {{"name", Text(member.name())}, {"connectionStatus", status}});
        if (status == MatchmakerCommands::ToText(ConnectionStatus::Connected)) {
            if (member.host())
                hostConnected = true;
        } else {
            bothConnected = false;
            if (status == MatchmakerCommands::ToText(ConnectionStatus::FailedToConnect))
                oneFailed = true;
        }
    }
    // The loop alone would leave bothConnected true for a single connected player, or for no
    // players.
    if (state->players().Count() <= 1)
        bothConnected = false;
    // With the old strategy the lobby statuses do not decide once this client is in the game room;
    // the number of players there does. One entry gives false and two give true, whatever the loop
    // found.
    if (old && NetworkManager::IsInRoom()) {
        const Schema::GameState* game = NetworkManager::State();
        const std::size_t entries = game ? game->players().Count() : 0;
        bothConnected = entries > 1;
        NetLog::Info("One of the players is using old connection strategy, checking if the other player is connected",
                     {{"bothPlayersAreConnected", NetLog::Text(bothConnected)}, {"Count", std::to_string(entries)}});
    }
    NetLog::Info("Players connection status", {{"isHostConnected", NetLog::Text(hostConnected)},
                                               {"bothPlayersAreConnected", NetLog::Text(bothConnected)},
                                               {"oneOfThePlayersFailedToConnect", NetLog::Text(oneFailed)},
                                               {"onePlayerHasAnOldVersion", NetLog::Text(old)},
                                               {"IsInRoom", NetLog::Text(NetworkManager::IsInRoom())}});
    // Tested first, so two players present in the game room start the game even if a failed status
    // is still in the lobby.
    if (bothConnected) {
        NetLog::Info("Both players are connected, starting the game");
        RunStartSequence();
    } else if (_isHost && oneFailed) {
        // Only the host asks, so one failure does not bring a request from each player.
        ++_allocationRetryCount;
        NetLog::Info("One of the players failed to connect, requesting another allocation",
                     {{"_allocationRetryCount", std::to_string(_allocationRetryCount)}});
        co_await MatchmakerCommands::GetAllocationCommand(_allocationRetryCount);
    } else if (!_isHost && hostConnected) {
        NetLog::Info("Host is connected, connecting to the game server");
        // Further status changes may lead here again while connecting; ConnectToGameServer returns
        // at once then.
        if (const auto allocation = CurrentAllocation())
            co_await ConnectToGameServer(*allocation);
    }
}

void StartGameManager::StartConnectionTimeout()
{
    if (_isTryingToConnect)
        return;
    _isTryingToConnect = true;
    // Each timer gets its own flag. If a try ends and another begins before the first timer fires,
    // _isTryingToConnect is true again, but the first timer finds its own flag false and stays
    // silent.
    auto handle = std::make_shared<bool>(true);
    _tryingToConnectTimeoutHandle = handle;
    const Core::Handle<StartGameManager> self(this);
    // Handle and flag are passed as parameters, which are copied into the coroutine's frame.
    // Captures would live in the lambda object, which is gone before the delay ends.
    auto timer = [](Core::Handle<StartGameManager> self, std::shared_ptr<bool> handle) -> Core::Task<> {
        co_await Core::Delay(_millisecondsTimeoutDelay / 1000.0);
        StartGameManager* manager = self.Get();
        if (manager == nullptr || !*handle || !manager->_isTryingToConnect)
            co_return;
        ModalManager::Alert("Connecting to the game servers timed out. Please try again later. If the problem "
                            "persists, please contact us at " +
                            manager->supportContactAddress);
        NetLog::ExceptionError("Connecting to the game servers timed out",
                               ConnectionTimeoutException("Connecting to the game servers timed out"));
        manager->OnConnectionFinalized();
    }(self, handle);
    (void)timer;
}

void StartGameManager::OnConnectionFinalized()
{
    _isTryingToConnect = false;
    _isConnectingToServer = false;
    if (_tryingToConnectTimeoutHandle) {
        *_tryingToConnectTimeoutHandle = false;
        _tryingToConnectTimeoutHandle.reset();
    }
}

void StartGameManager::RunStartSequence()
{
    // Several events can report both players connected; only the first one starts the sequence.
    if (_isStartingGame)
        return;
    _isStartingGame = true;
    OnConnectionFinalized();
    ModalManager::CloseLoading(true);

    LoadableLevel level = LoadableLevel::Cutscene1Intro;
    // Has to be read before Leave below, which clears IsInLobby.
    if (MatchmakerManager::IsInLobby()) {
        if (const Schema::LobbyState* state = MatchmakerManager::State()) {
            const std::string startingLevel = Text(state->startingLevel());
            // Only these four names change the level. Any other text, an empty one included, keeps
            // Cutscene1Intro.
            for (LoadableLevel cutscene : {LoadableLevel::Cutscene2, LoadableLevel::Cutscene3,
                                           LoadableLevel::Cutscene4, LoadableLevel::Cutscene5})
                if (startingLevel == ToName(cutscene))
                    level = cutscene;
        }
    }
    auto leaving = MatchmakerManager::Leave();
    (void)leaving;

    // Outlives this component: the menu scene goes away with the move.
    auto sequence = [](std::function<Core::Task<>()> fade, LoadableLevel level) -> Core::Task<> {
        if (fade)
            co_await fade();
        // Looked up after the fade, since the player may have gone during the wait.
        if (Brindlecove::Player* player = Brindlecove::Player::localPlayer())
            player->MoveToLevel(level);
    }(fadeFeedback, level);
    (void)sequence;
}

} // namespace Brindlecove::Matchmaker
