// SPDX-License-Identifier: MIT
#include "game/network/network_manager.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/matchmaking_error.hpp"
#include "game/network/room_ops.hpp"
#include "rooms/client/client.hpp"
#include "rooms/protocol/close_codes.hpp"
#include "schema/game_state.hpp"
#include "tests/game/support/loopback.hpp"
#include "tests/game/support/tcp_relay.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace Brindlecove::Network {
namespace {

using TestSupport::ClientHarness;
using TestSupport::LoopbackServer;
using UI::ModalManager;

// Reconnecting is the text of the loading modal, while Attempt and Failed are log lines that the
// tests count to see how far a reconnection has come.
constexpr const char* Reconnecting = "Connection lost, reconnecting...";
constexpr const char* Attempt = "Game disconnected, attempting to reconnect";
constexpr const char* Failed = "Failed to reconnect";

// Gives each test its own server, client engine, manager and player, and counts how often the
// manager raises OnConnect and OnDisconnect. Most tests join, disturb the connection from the
// server side, pump frames until a counter or log line shows the outcome, and then check the room,
// the modals and the requested levels.
class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record is reached through static functions and outlives a test, so without this the
        // exact comparisons of alert and loading texts would also see entries from earlier tests.
        ModalManager::ClearRecord();
        auto& object = harness.GetEngine().CreateObject("Network");
        manager = &object.AddComponent<NetworkManager>();
        auto& playerObject = harness.GetEngine().CreateObject("Player");
        player = &playerObject.AddComponent<Brindlecove::Player>();
        // Subscribed before any test adds listeners of its own. Listeners run in subscription
        // order, so the counters are already raised when a later listener is called.
        connects = NetworkManager::OnConnect().Subscribe([this] { ++connectCount; });
        disconnects = NetworkManager::OnDisconnect().Subscribe([this] { ++disconnectCount; });
    }

    // Needed even after tests that left the room themselves or destroyed the manager; Leave is
    // static and does not go through the manager pointer.
    void TearDown() override
    {
        auto leave = NetworkManager::Leave();
        harness.PumpFrames(3);
    }

    // Meant for the first join of a test, as it waits for a connect count of exactly 1. The ASSERT
    // inside returns only from this helper, so after a failure the test body still runs on.
    void Join(Detective character = Detective::Ally)
    {
        auto task = manager->CreateRoom(server.Endpoint(), "ROOM42", character);
        harness.Await(task);
        ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 1; }));
    }

    // Searches all the levels requested so far, so it stays true after the first request and does
    // not tell how many there were.
    [[nodiscard]] bool MainMenuRequested() const
    {
        const auto& levels = player->RequestedLevels();
        return std::find(levels.begin(), levels.end(), LoadableLevel::MainMenu) != levels.end();
    }

    // Declared before the harness so that it is destroyed after it, and the client never outlives
    // the server it talks to.
    LoopbackServer server;
    ClientHarness harness;
    NetworkManager* manager = nullptr;
    Brindlecove::Player* player = nullptr;
    int connectCount = 0;
    int disconnectCount = 0;
    // Declared last and so destroyed first, before the counters that their handlers write to.
    Core::Subscription connects, disconnects;
};

TEST_F(NetworkManagerTest, CreateRoomJoinsAndRaisesOnConnectWithOwnEntry)
{
    Join(Detective::Ally);
    EXPECT_TRUE(NetworkManager::IsInRoom());
    ASSERT_NE(NetworkManager::Room(), nullptr);
    EXPECT_EQ(NetworkManager::Room()->RoomId(), "ROOM42");
    // Entries are keyed by session id, so this finds the local player's own entry. The character
    // in it has travelled to the server and back in the synchronised state.
    const auto* entry = NetworkManager::State()->players().Find(NetworkManager::Room()->SessionId());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->character(), "Ally");
    // The extra frames would bring out a second OnConnect raised by state that arrives after the
    // first.
    harness.PumpFrames(10);
    EXPECT_EQ(connectCount, 1);
    EXPECT_EQ(disconnectCount, 0);
}

TEST_F(NetworkManagerTest, JoinRoomOfMissingIdFailsWith4212)
{
    auto task = manager->JoinRoom(server.Endpoint(), "NOSUCH", Detective::OldDog);
    // Pumps until the task has ended without taking its result, so the error is thrown by
    // TakeResult inside the try block.
    harness.PumpUntil([&] { return task.IsDone(); });
    try {
        task.TakeResult();
        // Without this line a join that throws nothing would skip the check of the error code.
        FAIL() << "joining a missing room succeeded";
    } catch (const MatchmakingError& error) {
        EXPECT_EQ(error.Code(), MatchmakingError::RoomNotFound);
    }
    EXPECT_FALSE(NetworkManager::IsInRoom());
}

// Walks the harness clock through the whole retry sequence, so the ten attempts with five seconds
// between them take no such time in reality.
TEST_F(NetworkManagerTest, TransportDropRetriesTenTimesFiveSecondsApartThenReturnsToMainMenu)
{
    Join();
    // The socket dies and nothing answers at that address any more.
    server.DropAll();
    // Dropping the connections alone would let the first retry succeed; stopping the server as
    // well makes each one fail.
    server.Stop();
    // The clock has not been advanced yet, so the first attempt follows the loss at once and only
    // the later ones wait.
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(Failed) == 1; }));
    EXPECT_EQ(ModalManager::OpenLoading(), Reconnecting);
    EXPECT_EQ(disconnectCount, 1);

    // On entry, as many attempts as the counter says have been made and have failed; each pass
    // adds one. In the first pass one attempt is logged, still one after 4.9 s, and the second
    // starts at 5 s. With a maximum of ten the loop makes nine passes and ends with ten failures.
    for (int attempt = 1; attempt < NetworkManager::_maxReconnectionAttempts; ++attempt) {
        // Nothing happens before the 5 s are up...
        harness.Advance(4.9);
        harness.PumpFrames(2);
        ASSERT_EQ(harness.Count(Attempt), attempt);
        // ...and the next attempt starts once they are.
        harness.Advance(0.1);
        // Adding 4.9 and 0.1 in floating point can end a hair below 5, so one more millisecond is
        // added if the attempt has not started. The tolerance of 0.01 s in the interval check
        // below leaves room for it.
        if (harness.Count(Attempt) == attempt)
            harness.Advance(0.001);
        ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(Failed) == attempt + 1; }));
    }
    // After the tenth failure the clock is moved past one more interval before the manager is
    // expected to give up its room.
    harness.Advance(5.001);
    ASSERT_TRUE(harness.PumpUntil([&] { return !NetworkManager::IsInRoom(); }));

    const auto times = harness.Times(Attempt);
    ASSERT_EQ(times.size(), 10u);
    // Ten attempts leave nine gaps, so the loop starts at the second time stamp.
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_NEAR(times[i] - times[i - 1], 5.0, 0.01) << "between attempts " << i << " and " << i + 1;
    EXPECT_TRUE(MainMenuRequested());
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    // The loss is reported once for the whole sequence, not once per failed attempt, and the
    // connect count is still the one from Join.
    EXPECT_EQ(disconnectCount, 1);
    EXPECT_EQ(connectCount, 1);
    EXPECT_EQ(harness.Count("Failed to reconnect, returning to main menu"), 1);
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"The server cannot be reached"});
}

TEST_F(NetworkManagerTest, ReconnectionRaisesOnConnectOnceWithTheSameEntry)
{
    Join(Detective::OldDog);
    // Copied before the drop, because the room object is replaced by the reconnection and the id
    // has to be compared with the new one.
    const std::string sessionId = NetworkManager::Room()->SessionId();
    // The server keeps running here, so the first attempt succeeds and the test never has to move
    // the clock.
    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 2; }));
    harness.PumpFrames(20);

    EXPECT_EQ(connectCount, 2);
    EXPECT_EQ(disconnectCount, 1);
    EXPECT_TRUE(NetworkManager::IsInRoom());
    EXPECT_EQ(NetworkManager::Room()->SessionId(), sessionId);
    const auto* entry = NetworkManager::State()->players().Find(sessionId);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->character(), "OldDog");
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    // A single entry shows that the loading modal was opened once, and the check before it that it
    // was closed again.
    EXPECT_EQ(ModalManager::LoadingTexts(), std::vector<std::string>{Reconnecting});
    EXPECT_FALSE(MainMenuRequested());

    // The rejoined room is watched like the first: a second loss reconnects too.
    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 3; }));
    EXPECT_EQ(disconnectCount, 2);
}

// A close the server means (4000-4999) is no transport loss: no reconnection,
// and the player lands on the main menu with an alert naming what happened.
struct ServerCloseCase {
    // Becomes the suffix of the test's name, so it may hold only letters and digits.
    const char* label;
    int code;
    const char* alert;
};

// Adds a parameter to the plain fixture. TestWithParam would bring in a second ::testing::Test
// base, so only the parameter interface is inherited.
class NetworkManagerServerCloseTest : public NetworkManagerTest, public ::testing::WithParamInterface<ServerCloseCase> {};

TEST_P(NetworkManagerServerCloseTest, ReturnsToTheMainMenuWithTheAlertOfTheCode)
{
    const ServerCloseCase& c = GetParam();
    Join();
    server.CloseAll(c.code);
    ASSERT_TRUE(harness.PumpUntil([&] { return !NetworkManager::IsInRoom(); }));
    // Six seconds is longer than the five between attempts, so a retry that had been scheduled
    // would have run and been logged by now.
    harness.Advance(6.0);
    harness.PumpFrames(5);
    // A close by the server does not raise OnDisconnect, so listeners that react to a loss are not
    // called for it.
    EXPECT_EQ(disconnectCount, 0);
    EXPECT_EQ(connectCount, 1);
    EXPECT_EQ(harness.Count(Attempt), 0);
    EXPECT_TRUE(MainMenuRequested());
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{c.alert});
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    // The log says which close it was, with the server's reason.
    const auto lines = harness.Lines();
    // The three parts must be found in the same line, but what stands between them is left open.
    // For the Shutdown case the line has to contain "code = 4001".
    const auto logged = std::count_if(lines.begin(), lines.end(), [&](const TestSupport::LogLine& line) {
        return line.text.find("Game room closed by the server") != std::string::npos &&
               line.text.find("code = " + std::to_string(c.code)) != std::string::npos &&
               line.text.find("closed by test") != std::string::npos;
    });
    EXPECT_EQ(logged, 1);
}

// The first three codes have an alert of their own; 4321 stands for any other code in the range
// and gets the general text.
INSTANTIATE_TEST_SUITE_P(Codes, NetworkManagerServerCloseTest,
                         ::testing::Values(ServerCloseCase{"Disposed", 4000, "The game was closed on the server"},
                                           ServerCloseCase{"Shutdown", 4001, "The server was restarted for maintenance"},
                                           ServerCloseCase{"Replaced", 4409, "This game was opened on another connection"},
                                           ServerCloseCase{"Unknown", 4321, "The server closed the connection"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(NetworkManagerTest, RoomGoneOnReconnectGivesUpWithoutWaiting)
{
    // Has to be set before the drop: the server then does not hold the seat of the lost client,
    // and the reconnection is answered with an error although the server can be reached.
    server.Controls().keepSeats = false;
    Join();
    server.DropAll();
    // No clock movement at all: 4212 ends the sequence on the first answer.
    ASSERT_TRUE(harness.PumpUntil([&] { return !NetworkManager::IsInRoom(); }));
    // One attempt is the whole sequence here, unlike the ten that are made when nothing answers.
    EXPECT_EQ(harness.Count(Attempt), 1);
    EXPECT_EQ(harness.Count("Failed to reconnect, returning to main menu"), 1);
    EXPECT_TRUE(MainMenuRequested());
    EXPECT_EQ(disconnectCount, 1);
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    // Told apart from a server that cannot be reached.
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"The game no longer exists on the server"});
}

// Presses made while the connection is dead but not yet known to be (a cut
// cable: the socket takes the bytes and they never arrive), and while the
// reconnection runs, reach the server after the reconnection: in order, and
// only those the server had not read before the cut.
TEST_F(NetworkManagerTest, MessagesSentIntoACutConnectionArriveOnceInOrderAfterTheReconnection)
{
    // The client connects through the relay instead of directly, so the test can stop the traffic
    // without either end seeing its socket close.
    TestSupport::TcpRelay relay(server.Port());
    auto task = manager->CreateRoom(relay.Endpoint(), "ROOM42", Detective::Ally);
    harness.Await(task);
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 1; }));
    // What a sender does (game/network/command.cpp): into the current room while IsInRoom.
    const auto press = [](int i) {
        ASSERT_TRUE(NetworkManager::IsInRoom());
        NetworkManager::Room()->Send("Press", Rooms::Payload().Set("i", i));
    };
    // Reads the numbers of the presses in the order the server got them. A press without a number
    // appears as -1, so it spoils the comparison instead of going unnoticed.
    const auto received = [&] {
        std::vector<int> order;
        for (const auto& message : server.Controls().Messages())
            if (message.name == "Press")
                order.push_back(static_cast<int>(message.payload.GetInt("i").value_or(-1)));
        return order;
    };
    for (int i = 1; i <= 3; ++i)
        press(i);
    // The first three must have been read by the server before the cut, since they are the ones
    // that must not be sent again.
    ASSERT_TRUE(harness.PumpUntil([&] { return received().size() == 3; }));

    relay.Cut();
    for (int i = 4; i <= 6; ++i)
        press(i);
    // Shows that bytes written after the cut have left the client and been swallowed, which is the
    // situation the test is about.
    ASSERT_TRUE(harness.PumpUntil([&] { return relay.DroppedTowardsServer() > 0; }));
    harness.PumpFrames(5);
    // The sockets work in real time, which advancing the harness clock would not give them, so the
    // test really sleeps for a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    harness.PumpFrames(5);
    ASSERT_TRUE(NetworkManager::Room()->IsOpen()) << "the cut was noticed: this test needs it unnoticed";
    EXPECT_EQ(received().size(), 3u);

    // One more while the reconnection runs, on the room that is gone.
    auto onLoss = NetworkManager::OnDisconnect().Subscribe([&] { press(7); });
    // Now the client learns of the loss. OnDisconnect runs the listener above, which presses 7
    // while IsInRoom is still true and the new connection does not exist yet.
    relay.Reset();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 2; }));
    // The test causes a second loss further down, and the listener would press 7 again there.
    onLoss.Unsubscribe();
    // Sent on the new room, so it must line up behind the messages that are sent again.
    press(8);
    ASSERT_TRUE(harness.PumpUntil([&] { return received().size() >= 8; }));
    harness.PumpFrames(20);
    EXPECT_EQ(received(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(disconnectCount, 1);
    // The four are 4, 5 and 6, which the relay swallowed, and 7, pressed during the loss. 1 to 3
    // had been read already and 8 went out on the new connection.
    EXPECT_EQ(harness.Count("Resent messages the server had not received { count = 4 }"), 1);
    EXPECT_EQ(harness.Count("Messages lost"), 0);

    // A second loss resends nothing that arrived the first time.
    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 3; }));
    press(9);
    // The wait ends at nine presses, the extra frames give repeated ones time to arrive, and the
    // exact comparison then rejects them.
    ASSERT_TRUE(harness.PumpUntil([&] { return received().size() >= 9; }));
    harness.PumpFrames(20);
    EXPECT_EQ(received(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
}

TEST_F(NetworkManagerTest, LeaveRaisesNothingAndDoesNotReconnect)
{
    Join();
    auto leave = NetworkManager::Leave();
    // Checked before any frame is pumped: the manager counts as outside the room as soon as Leave
    // is called, not when the server has answered.
    EXPECT_FALSE(NetworkManager::IsInRoom());
    harness.PumpFrames(30);
    // Goes past the five-second interval, so a retry started by the leave would show in the log.
    harness.Advance(6.0);
    EXPECT_EQ(disconnectCount, 0);
    EXPECT_EQ(harness.Count(Attempt), 0);
    EXPECT_TRUE(ModalManager::Record().empty());
}

TEST_F(NetworkManagerTest, CreateRoomWhileInARoomLeavesTheOldOneFirst)
{
    Join();
    // Taken before the second create replaces the room, as it is the id the server must report as
    // having left.
    const std::string oldSession = NetworkManager::Room()->SessionId();
    auto task = manager->CreateRoom(server.Endpoint(), "ROOM43", Detective::Ally);
    harness.Await(task);
    EXPECT_EQ(NetworkManager::Room()->RoomId(), "ROOM43");
    ASSERT_TRUE(harness.PumpUntil([&] {
        // The server fills this list from its own side, so it is read under the mutex. The lock
        // lasts for one poll only, which lets the server write between polls.
        std::lock_guard lock(server.Controls().mutex);
        const auto& leaves = server.Controls().consentedLeaves;
        return std::find(leaves.begin(), leaves.end(), oldSession) != leaves.end();
    }));
    // Changing rooms is no loss, so listeners of OnDisconnect hear nothing of it.
    EXPECT_EQ(disconnectCount, 0);
}

TEST_F(NetworkManagerTest, JoinRoomOnAnotherEndpointUsesANewClient)
{
    Join();
    auto leave = NetworkManager::Leave();
    // A second game on another server: the room exists there already.
    LoopbackServer other;
    // Plays the host on the second server. JoinRoom only joins, so the room has to exist before
    // the manager asks for it.
    Rooms::Client creator(other.Endpoint());
    std::shared_ptr<Rooms::Room> created;
    creator.Create("game", {{"roomId", "ROOM77"}, {"character", "OldDog"}},
                   [] { return std::make_unique<Schema::GameState>(); }, [&](Rooms::JoinResult r) { created = r.room; });
    ASSERT_TRUE(harness.PumpUntil([&] { return created != nullptr; }));
    auto join = manager->JoinRoom(other.Endpoint(), "ROOM77", Detective::Ally);
    harness.Await(join);
    EXPECT_TRUE(NetworkManager::IsInRoom());
    EXPECT_EQ(NetworkManager::Room()->RoomId(), "ROOM77");
    // One connect comes from the room on the first server and one from this join.
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 2; }));
    EXPECT_EQ(harness.Count("Creating client: " + other.Endpoint()), 1);
    // The shared pointer kept the creator's room alive until here, so the joined room still had
    // its host while it was checked.
    created->Leave(true);
}

// Subscribes to its own entry's character on every connect, the way puzzle
// components subscribe to their fields.
struct WatchingBehaviour final : NetworkBehaviour {
    // Counts the calls of OnEnableOrConnect, including one that finds no entry and subscribes to
    // nothing.
    int connects = 0;
    // Counts the clean-ups that were run, so together with the connects it shows whether each
    // subscription was ended.
    int detached = 0;
    std::vector<std::string> characters;

protected:
    void OnEnableOrConnect(Schema::GameState& state) override
    {
        ++connects;
        auto* entry = state.players().Find(NetworkManager::Room()->SessionId());
        if (entry == nullptr)
            return;
        // The tests expect one "Ally" for each connect although the character never changes, so
        // the handler has to be given the present value when it subscribes.
        auto unsubscribe = entry->OnCharacterChange(
            [this](const Rooms::Text& current, const Rooms::Text&) { characters.push_back(current.value_or("")); }, true);
        // Hands the clean-up to the base class, which runs it on a loss or when the component is
        // disabled. It holds a raw pointer to this component, so it must have run before the
        // component is destroyed.
        Keep([this, unsubscribe] {
            ++detached;
            unsubscribe();
        });
    }
};

// How many handlers watch the local entry's character in `state`.
std::size_t CharacterWatchers(const Schema::GameState& state, const std::string& sessionId)
{
    const auto* entry = state.players().Find(sessionId);
    // A missing entry also gives 0, so a zero proves that a handler was removed only where the
    // entry is known to exist.
    return entry != nullptr ? entry->WatchedCount("character") : 0;
}

TEST_F(NetworkManagerTest, NetworkBehaviourSubscribesOnEveryConnectAndDetachesOnLossAndDisable)
{
    auto& watcher = harness.GetEngine().CreateObject("Watcher").AddComponent<WatchingBehaviour>();
    // The watcher exists before the join, so its first call has to come from the connect and not
    // from being enabled.
    EXPECT_EQ(watcher.connects, 0) << "connected outside a room";
    Join(Detective::Ally);
    EXPECT_EQ(watcher.connects, 1);
    EXPECT_EQ(watcher.characters, std::vector<std::string>{"Ally"});
    EXPECT_EQ(watcher.SubscribedState(), NetworkManager::State());

    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 2; }));
    // Detached at the loss, subscribed again on the new tree.
    EXPECT_EQ(watcher.detached, 1);
    EXPECT_EQ(watcher.connects, 2);
    // The second "Ally" was delivered by the entry in the new tree, which is a different object
    // from the one watched before the loss.
    EXPECT_EQ(watcher.characters, (std::vector<std::string>{"Ally", "Ally"}));
    EXPECT_EQ(watcher.SubscribedState(), NetworkManager::State());

    watcher.GetGameObject().SetActive(false);
    // One clean-up belongs to the loss and one to the disabling. The subscription made on the
    // reconnection is the one that ends here.
    EXPECT_EQ(watcher.detached, 2);
    EXPECT_EQ(watcher.SubscribedState(), nullptr);
    // Inactive: a later reconnection does not reach it.
    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 3; }));
    EXPECT_EQ(watcher.connects, 2);
    // Active again inside the room: it connects at once.
    watcher.GetGameObject().SetActive(true);
    // There were three connects in the room, but the watcher missed the last one while inactive;
    // its third call comes from being enabled.
    EXPECT_EQ(watcher.connects, 3);
}

TEST_F(NetworkManagerTest, NetworkBehaviourDisabledOutsideARoomLeavesNothingOnTheLeftRoomsTree)
{
    Join();
    // Added while the manager is already in a room, so it subscribes right away without waiting
    // for an OnConnect.
    auto& watcher = harness.GetEngine().CreateObject("Watcher").AddComponent<WatchingBehaviour>();
    const std::string sessionId = NetworkManager::Room()->SessionId();
    // Makes sure there is a handler to remove; otherwise the zero expected after the disabling
    // would prove nothing.
    ASSERT_EQ(CharacterWatchers(*NetworkManager::State(), sessionId), 1u);
    auto leave = NetworkManager::Leave();
    ASSERT_FALSE(NetworkManager::IsInRoom());
    // The left room's tree is still there, and still takes what arrives before the close.
    ASSERT_NE(NetworkManager::State(), nullptr);
    watcher.GetGameObject().SetActive(false);
    EXPECT_EQ(watcher.detached, 1);
    EXPECT_EQ(CharacterWatchers(*NetworkManager::State(), sessionId), 0u)
        << "a handler left on the tree would call into the destroyed component";
    // The component goes away while the left room may still receive data, and the frames after it
    // let such data arrive with no handler attached.
    watcher.GetGameObject().Destroy();
    harness.PumpFrames(10);
}

// A behaviour that comes in while a reconnection runs subscribes to the old
// tree (IsInRoom stays true); the reconnection's OnConnect moves it to the
// new tree, whether something else still holds the old room or the old room
// was freed with its tree before OnConnect. It comes in from an OnDisconnect
// listener: on loopback the reconnection may end within the same frame.
class NetworkBehaviourReconnectTest : public NetworkManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(NetworkBehaviourReconnectTest, EnabledWhileReconnectingFollowsOnlyTheNewTree)
{
    const bool holdOldRoom = GetParam();
    Join();
    const std::string sessionId = NetworkManager::Room()->SessionId();
    // Holding the room keeps its tree alive through the reconnection. The weak pointer next to it
    // tells later whether the room was freed, without keeping it alive itself.
    std::shared_ptr<Rooms::Room> held = NetworkManager::Room()->shared_from_this();
    const std::weak_ptr<Rooms::Room> oldRoom = held;
    // May be read only while the old tree exists: in the OnDisconnect listener, and after the
    // reconnection only if the room is held. Otherwise it serves only for comparing addresses.
    Schema::GameState* const oldState = NetworkManager::State();
    if (!holdOldRoom)
        held.reset();
    // Created inactive, because an active watcher added inside a room would subscribe before the
    // loss.
    auto& object = harness.GetEngine().CreateObject("Watcher", false);
    auto& watcher = object.AddComponent<WatchingBehaviour>();
    std::size_t oldWatchersWhileReconnecting = 0;
    const Schema::GameState* subscribedWhileReconnecting = nullptr;
    auto enableOnLoss = NetworkManager::OnDisconnect().Subscribe([&] {
        object.SetActive(true);
        subscribedWhileReconnecting = watcher.SubscribedState();
        // Counted inside the listener, as the old tree may be gone once the pumping below returns.
        oldWatchersWhileReconnecting = CharacterWatchers(*oldState, sessionId);
    });

    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 2; }));
    EXPECT_EQ(subscribedWhileReconnecting, oldState);
    EXPECT_EQ(oldWatchersWhileReconnecting, 1u);
    EXPECT_EQ(oldRoom.expired(), !holdOldRoom);
    // The first call came when the listener enabled the object, with the old tree, and the second
    // from the reconnection's OnConnect, with the new one.
    EXPECT_EQ(watcher.connects, 2);
    EXPECT_EQ(watcher.detached, 1) << "the old tree's handler goes before the new tree's is made";
    EXPECT_NE(NetworkManager::State(), oldState);
    EXPECT_EQ(watcher.SubscribedState(), NetworkManager::State());
    EXPECT_EQ(CharacterWatchers(*NetworkManager::State(), sessionId), 1u);
    // The old tree can be looked at only if the test held its room; in the other case the memory
    // has been released.
    if (holdOldRoom) {
        EXPECT_EQ(CharacterWatchers(*oldState, sessionId), 0u) << "still following the old tree";
    }

    object.SetActive(false);
    EXPECT_EQ(CharacterWatchers(*NetworkManager::State(), sessionId), 0u);
}

// Bool runs the test with false and true, which is with the old room freed and with it still held.
INSTANTIATE_TEST_SUITE_P(OldRoom, NetworkBehaviourReconnectTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "StillHeld" : "Freed"; });

TEST_F(NetworkManagerTest, NetworkBehaviourDisabledAfterItsTreeWasFreedDetachesWithoutTouchingIt)
{
    Join();
    const std::string sessionId = NetworkManager::Room()->SessionId();
    // Only a weak pointer is taken, since a shared one would keep the old tree alive and defeat
    // the purpose of the test.
    const std::weak_ptr<Rooms::Room> oldRoom = NetworkManager::Room()->weak_from_this();
    auto& object = harness.GetEngine().CreateObject("Watcher", false);
    auto& watcher = object.AddComponent<WatchingBehaviour>();
    // Enabling the watcher only at the loss also puts its own OnConnect subscription behind the
    // listener added below, which is what lets that listener run first.
    auto enableOnLoss = NetworkManager::OnDisconnect().Subscribe([&] { object.SetActive(true); });
    bool oldTreeFreed = false;
    // Listeners run in subscription order: this one runs after the reconnection
    // freed the old tree and before the behaviour's own OnConnect.
    auto disableFirst = NetworkManager::OnConnect().Subscribe([&] {
        oldTreeFreed = oldRoom.expired();
        object.SetActive(false);
    });

    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return connectCount == 2; }));
    // Confirms the premise: had the old tree still existed at that moment, the detaching would not
    // have shown that it copes without one.
    EXPECT_TRUE(oldTreeFreed);
    EXPECT_EQ(watcher.connects, 1) << "subscribed once, to the old tree; disabled during OnConnect";
    EXPECT_EQ(watcher.detached, 1);
    EXPECT_EQ(watcher.SubscribedState(), nullptr);
    EXPECT_EQ(CharacterWatchers(*NetworkManager::State(), sessionId), 0u);
}

TEST_F(NetworkManagerTest, SecondInstanceDestroysItselfAndLeavesTheRoomAlone)
{
    Join();
    auto& duplicate = harness.GetEngine().CreateObject("Network (2)");
    duplicate.AddComponent<NetworkManager>();
    harness.PumpFrames(3);
    EXPECT_EQ(NetworkManager::Instance(), manager);
    // Looked up by name, because the reference to the duplicate must not be used once the object
    // has destroyed itself.
    EXPECT_EQ(harness.GetEngine().FindObject("Network (2)"), nullptr);
    EXPECT_TRUE(NetworkManager::IsInRoom());
    harness.PumpFrames(10);
    // The lock is held to the end of the test body and released before TearDown, whose own leave
    // the server has to be able to record.
    std::lock_guard lock(server.Controls().mutex);
    EXPECT_TRUE(server.Controls().consentedLeaves.empty());
}

TEST_F(NetworkManagerTest, DestroyingTheInstanceLeavesTheRoom)
{
    Join();
    // The manager pointer must not be used after this; the checks that follow go through the
    // static functions.
    manager->GetGameObject().Destroy();
    harness.PumpFrames(2);
    EXPECT_FALSE(NetworkManager::IsInRoom());
    EXPECT_EQ(harness.Count("Leaving room on destroy"), 1);
    ASSERT_TRUE(harness.PumpUntil([&] {
        std::lock_guard lock(server.Controls().mutex);
        return server.Controls().consentedLeaves.size() == 1;
    }));
}

// Two hosts who typed one access code: the rival's client creates or joins the
// way the manager does, started at a chosen step of the manager's own create.
class HostRaceTest : public NetworkManagerTest, public ::testing::WithParamInterface<const char*> {};

// The parameter picks the moment the rival starts: on a given log line of the manager's create,
// or, if empty, right after the host's call with no frame pumped in between. Which host wins is
// left open, so the checks hold for either outcome.
TEST_P(HostRaceTest, BothHostsEndInOneRoom)
{
    const std::string code = "RACE42";
    Rooms::Client rival(server.Endpoint());
    const Rooms::Options rivalOptions{{"roomId", code}, {"character", "OldDog"}};
    // Empty until the rival starts, so the moment of its request can be chosen by the test.
    std::optional<Core::Task<RoomOps::RoomPtr>> rivalTask;
    const auto startRival = [&] {
        rivalTask.emplace(RoomOps::CreateOrJoinById(rival, "game", rivalOptions,
                                                    [] { return std::make_unique<Schema::GameState>(); }));
    };

    auto host = manager->CreateRoom(server.Endpoint(), code, Detective::Ally);
    const std::string startAt = GetParam();
    if (startAt.empty())
        startRival();
    else {
        // The manager's create request is on its way when the rival's starts.
        ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(startAt) == 1; }));
        startRival();
    }
    // Either host may be the one that falls back to a join, so both tasks are pumped to their end
    // before a result is taken.
    ASSERT_TRUE(harness.PumpUntil([&] { return host.IsDone() && rivalTask->IsDone(); }));
    // Throws if the host's create failed, which ends the test here and not at a later check.
    host.TakeResult();
    const RoomOps::RoomPtr rivalRoom = rivalTask->TakeResult();
    ASSERT_NE(rivalRoom, nullptr);
    // Exactly one of the two creates lost and fell back to a join.
    EXPECT_EQ(harness.Count("Room id taken, joining it"), 1);

    ASSERT_TRUE(NetworkManager::IsInRoom());
    EXPECT_EQ(NetworkManager::Room()->RoomId(), code);
    EXPECT_EQ(rivalRoom->RoomId(), code);
    const std::string hostSession = NetworkManager::Room()->SessionId();
    const std::string rivalSession = rivalRoom->SessionId();
    // Both joins being done does not mean that the manager's state already lists both players, so
    // the test waits for the second entry.
    ASSERT_TRUE(harness.PumpUntil([&] {
        const Schema::GameState* state = NetworkManager::State();
        return state != nullptr && state->players().Count() == 2;
    }));
    const auto& players = NetworkManager::State()->players();
    ASSERT_NE(players.Find(hostSession), nullptr);
    ASSERT_NE(players.Find(rivalSession), nullptr);
    // Each entry keeps the character its own client asked for, also for the one that ended up
    // joining instead of creating.
    EXPECT_EQ(players.Find(hostSession)->character(), "Ally");
    EXPECT_EQ(players.Find(rivalSession)->character(), rivalOptions.at("character"));
    EXPECT_EQ(connectCount, 1);
    rivalRoom->Leave(true);
}

INSTANTIATE_TEST_SUITE_P(StartOfTheRival, HostRaceTest, ::testing::Values("", "Creating new room"),
                         [](const auto& info) { return std::string(info.param).empty() ? "Together" : "AtTheCreate"; });

TEST_F(NetworkManagerTest, CreateRefusedForAnotherReasonFailsWithoutAJoin)
{
    // Not an id the server accepts (4216): no room to fall back to.
    auto task = manager->CreateRoom(server.Endpoint(), "no spaces!", Detective::Ally);
    harness.PumpUntil([&] { return task.IsDone(); });
    try {
        task.TakeResult();
        FAIL() << "a create with an invalid id succeeded";
    } catch (const MatchmakingError& error) {
        EXPECT_EQ(error.Code(), Rooms::ErrorCode::InvalidRoomId);
    }
    EXPECT_FALSE(NetworkManager::IsInRoom());
    // The fallback to a join belongs to an id that is taken; any other refusal is passed on to the
    // caller with its code.
    EXPECT_EQ(harness.Count("Room id taken, joining it"), 0);
}

} // namespace
} // namespace Brindlecove::Network
