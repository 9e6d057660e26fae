// SPDX-License-Identifier: MIT
#include "game/matchmaker/start_game_manager.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"
#include "tests/game/support/loopback.hpp"
#include "tests/game/support/peer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

namespace Brindlecove::Matchmaker {
namespace {

using Network::NetworkManager;
using Rooms::Payload;
using TestSupport::ClientHarness;
using TestSupport::LoopbackServer;
using TestSupport::Peer;
using TestSupport::RoomControls;
using UI::ModalManager;

// The fixture hands this to the start manager, and the alerts for a full server and for the
// timeout must end with it.
constexpr const char* Support = "help@brindlecove.test";

// Plays a two-player start with one real client and one scripted peer. The client's managers run
// in the harness; the peer sends its lobby messages by hand, so a test controls when the other
// side acts. HostLobby and JoinLobby put the client in either role.
class StartGameManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ModalManager::ClearRecord();
        // Live allocations point to the port of the second server, so reaching the game room
        // proves that the client used the allocated address.
        server.Controls().livePort = gameServer.Port();
        auto& engine = harness.GetEngine();
        network = &engine.CreateObject("Network").AddComponent<NetworkManager>();
        player = &engine.CreateObject("Player").AddComponent<Brindlecove::Player>();
        matchmaker = &engine.CreateObject("Matchmaker").AddComponent<MatchmakerManager>();
        matchmaker->ProductionMatchmakerEndpoints = {server.Endpoint()};
        // Activation is left to the tests and helpers, because it takes the role: true when this
        // client hosts, false when it joins.
        start = &engine.CreateObject("StartGame", false).AddComponent<StartGameManager>();
        start->supportContactAddress = Support;
    }
    void TearDown() override
    {
        // The client's log is printed only for a failed test, with times, since most of these
        // tests depend on the order of events.
        if (HasFailure())
            for (const auto& line : harness.Lines())
                std::cerr << line.time << " " << line.text << "\n";
        // A test can end in the lobby, in the game room or in neither, so both are left.
        auto leaveLobby = MatchmakerManager::Leave();
        auto leaveRoom = NetworkManager::Leave();
        harness.PumpFrames(3);
    }

    // This client hosts; the peer joins and both choose and get ready.
    void HostLobby()
    {
        auto create = matchmaker->CreateLobby(Detective::OldDog);
        harness.Await(create);
        // The lobby's room id doubles as the code the peer joins with, and later as the id of the
        // game room.
        code = MatchmakerManager::Lobby()->RoomId();
        peer.JoinLobby(code, {{"version", "0.1.0"}, {"platform", "LinuxPlayer"}});
        // Both sides must be ready: the peer needs its lobby to send through, and this client must
        // see two players or the start would be refused as a lone one.
        ASSERT_TRUE(harness.PumpUntil([&] { return peer.lobby && MatchmakerManager::State()->players().Count() == 2; }));
        start->Activate(true);
        auto choose = Network::MatchmakerCommands::ChooseCharacterCommand("OldDog");
        peer.lobby->Send("ChooseCharacterCommand", Payload().Set("character", "Ally"));
        // Removes the texts shown while the lobby was made, so tests can compare the whole record
        // with what the start itself shows.
        ModalManager::ClearRecord();
    }

    // The peer hosts; this client joins.
    void JoinLobby(Rooms::Options peerOptions)
    {
        peer.CreateLobby(std::move(peerOptions));
        ASSERT_TRUE(harness.PumpUntil([&] { return peer.lobby != nullptr; }));
        code = peer.lobby->RoomId();
        auto join = matchmaker->JoinLobby(code);
        harness.Await(join);
        start->Activate(false);
        auto choose = Network::MatchmakerCommands::ChooseCharacterCommand("Ally");
        ModalManager::ClearRecord();
    }

    [[nodiscard]] std::vector<LoadableLevel> Levels() const { return player->RequestedLevels(); }

    // The matchmaker and the game server it allocates, apart as in production.
    LoopbackServer server;
    LoopbackServer gameServer;
    ClientHarness harness;
    // Built from the endpoints of both servers, so it has to be declared after them.
    Peer peer{server.Endpoint(), gameServer.Endpoint()};
    NetworkManager* network = nullptr;
    Brindlecove::Player* player = nullptr;
    MatchmakerManager* matchmaker = nullptr;
    StartGameManager* start = nullptr;
    std::string code;
};

TEST_F(StartGameManagerTest, StartingAloneOnlyAlerts)
{
    auto create = matchmaker->CreateLobby(Detective::OldDog);
    harness.Await(create);
    start->Activate(true);
    ModalManager::ClearRecord();
    auto task = start->StartGame();
    harness.Await(task);
    EXPECT_EQ(ModalManager::AlertTexts(),
              std::vector<std::string>{"This game is designed to be played by two players. Before you start, the "
                                       "other player needs to join first."});
    harness.PumpFrames(5);
    // No message at all reached the server, so the refusal comes before any allocation is
    // requested.
    EXPECT_TRUE(server.Controls().Messages().empty());
}

TEST_F(StartGameManagerTest, BothOnOneDetectiveOnlyAlertsAndAsksForNoServer)
{
    // A lobby that let both choose one detective (the real one refuses the
    // second choice): the game server would refuse the second seat.
    HostLobby();
    // The host chose OldDog in HostLobby, so this makes the two choices equal.
    peer.lobby->Send("ChooseCharacterCommand", Payload().Set("character", "OldDog"));
    // The start reads the synchronised state, so the test first waits until both entries show the
    // same detective. Each match adds 1 to the count.
    ASSERT_TRUE(harness.PumpUntil([&] {
        int onOldDog = 0;
        for (auto [key, member] : MatchmakerManager::State()->players()) onOldDog += member.character() == "OldDog";
        return onOldDog == 2;
    }));
    EXPECT_TRUE(StartGameManager::BothChoseOneDetective(*MatchmakerManager::State()));
    auto task = start->StartGame();
    harness.Await(task);
    EXPECT_EQ(ModalManager::AlertTexts(),
              std::vector<std::string>{"You both chose the same detective. One of you needs to choose the other one."});
    harness.PumpFrames(5);
    // The choices themselves were sent as messages, so the list is not empty; only an allocation
    // request would be wrong.
    for (const auto& m : server.Controls().Messages()) EXPECT_NE(m.name, "GetAllocationCommand");
}

TEST_F(StartGameManagerTest, HostConnectsFirstThenBothMoveToTheOpeningCutscene)
{
    HostLobby();
    auto task = start->StartGame();
    harness.Await(task);
    // The host creates the game room named by the lobby code and says so.
    ASSERT_TRUE(harness.PumpUntil([&] { return peer.StatusOf(true) == "connected"; }));
    EXPECT_TRUE(NetworkManager::IsInRoom());
    EXPECT_EQ(NetworkManager::Room()->RoomId(), code);
    EXPECT_TRUE(Levels().empty()) << "started before the guest connected";

    peer.JoinGame(code);
    ASSERT_TRUE(harness.PumpUntil([&] { return peer.game != nullptr; }));
    // The peer is scripted, so being in the game room does not report itself. This message is what
    // lets the host move on.
    peer.lobby->Send("SetConnectionStatusPlayerCommand", Payload().Set("status", "connected"));
    ASSERT_TRUE(harness.PumpUntil([&] { return !Levels().empty(); }));
    // More frames after the first level request let a second one show up, and let the client
    // finish leaving the lobby.
    harness.PumpFrames(20);

    // Exactly one request, and for the intro cutscene, since no starting level was set in the
    // lobby.
    EXPECT_EQ(Levels(), std::vector<LoadableLevel>{LoadableLevel::Cutscene1Intro});
    EXPECT_FALSE(MatchmakerManager::IsInLobby());
    EXPECT_EQ(ModalManager::LoadingTexts(),
              (std::vector<std::string>{"Creating game...", "Connecting to the game server..."}));
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    EXPECT_TRUE(ModalManager::AlertTexts().empty());
    const auto* entry = NetworkManager::State()->players().Find(NetworkManager::Room()->SessionId());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->character(), "OldDog");
    // The host's entry was the first in the game room.
    EXPECT_EQ(*NetworkManager::State()->players().KeyAt(0), NetworkManager::Room()->SessionId());
}

TEST_F(StartGameManagerTest, GuestWaitsForTheHostAndStartsWithTheChosenCutscene)
{
    JoinLobby({{"version", "0.1.0"}, {"platform", "LinuxPlayer"}});
    // Sent before the allocation request, so the level is already chosen when the start begins.
    peer.lobby->Send("SetStartingLevelCommand", Payload().Set("level", "Cutscene3"));
    peer.lobby->Send("GetAllocationCommand");
    ASSERT_TRUE(harness.PumpUntil([&] { return ModalManager::OpenLoading() == "Connecting to the game server..."; }));
    // The guest has its allocation by now and could connect. Twenty frames without joining show
    // that it is holding back for the host.
    harness.PumpFrames(20);
    EXPECT_FALSE(NetworkManager::IsInRoom()) << "the guest went ahead of the host";
    EXPECT_TRUE(start->IsTryingToConnect());

    peer.CreateGame(code);
    ASSERT_TRUE(harness.PumpUntil([&] { return peer.game != nullptr; }));
    // Releases the guest. The room was created first, so it exists by the time the guest goes to
    // join it.
    peer.lobby->Send("SetConnectionStatusPlayerCommand", Payload().Set("status", "connected"));
    ASSERT_TRUE(harness.PumpUntil([&] { return peer.StatusOf(false) == "connected"; }));
    ASSERT_TRUE(harness.PumpUntil([&] { return !Levels().empty(); }));
    EXPECT_EQ(Levels(), std::vector<LoadableLevel>{LoadableLevel::Cutscene3});
    EXPECT_EQ(NetworkManager::Room()->RoomId(), code);
    EXPECT_FALSE(start->IsTryingToConnect());
    // The timer was stopped: 30 s later there is no alert.
    harness.Advance(31.0);
    harness.PumpFrames(3);
    EXPECT_TRUE(ModalManager::AlertTexts().empty());
}

TEST_F(StartGameManagerTest, GuestOfAVersionlessHostConnectsAtOnceAndWaitsForTwoEntries)
{
    // Without a version in the options the guest cannot count on a status message from the host,
    // and this test never sends one.
    JoinLobby({{"platform", "LinuxPlayer"}});
    // The game room has to exist before the allocation request, because this guest joins as soon
    // as it has the address.
    peer.CreateGame(code);
    ASSERT_TRUE(harness.PumpUntil([&] { return peer.game != nullptr; }));
    peer.lobby->Send("GetAllocationCommand");
    ASSERT_TRUE(harness.PumpUntil([&] { return NetworkManager::IsInRoom(); }));
    ASSERT_TRUE(harness.PumpUntil([&] { return !Levels().empty(); }));
    EXPECT_EQ(Levels(), std::vector<LoadableLevel>{LoadableLevel::Cutscene1Intro});
    // With no status to wait for, the two entries in the game room's state are the sign that both
    // players are there.
    EXPECT_EQ(NetworkManager::State()->players().Count(), 2u);
}

TEST_F(StartGameManagerTest, CapacityFullAlertsWithTheSupportAddressAndResets)
{
    // Set before the start, so the very first allocation request is answered with no server.
    server.Controls().allocation = RoomControls::Allocation::CapacityFull;
    HostLobby();
    auto task = start->StartGame();
    harness.Await(task);
    ASSERT_TRUE(harness.PumpUntil([&] { return !ModalManager::AlertTexts().empty(); }));
    EXPECT_EQ(ModalManager::AlertTexts(),
              std::vector<std::string>{std::string("Failed connecting to the game servers, please try again later. If "
                                                   "the problem persists, please contact us at ") +
                                       Support});
    // Both flags have to drop after the failure, or the manager would still count as being in the
    // middle of a start.
    EXPECT_FALSE(start->IsConnectingToServer());
    EXPECT_FALSE(start->IsTryingToConnect());
    EXPECT_FALSE(NetworkManager::IsInRoom());
    EXPECT_GE(harness.Count("Failed connecting to the game servers"), 1);
}

TEST_F(StartGameManagerTest, DeadAllocationIsTriedTwiceThenANewOneIsRequested)
{
    server.Controls().allocation = RoomControls::Allocation::Dead;
    HostLobby();
    auto task = start->StartGame();
    harness.Await(task);
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count("Failed connecting to a game server") == 1; }));
    // Just past the one-second pause between the two tries at the same allocation.
    harness.Advance(1.001);
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count("Failed connecting to a game server") == 2; }));
    // The next allocation is a live one.
    server.Controls().allocation = RoomControls::Allocation::Live;
    harness.Advance(1.001);
    ASSERT_TRUE(harness.PumpUntil([&] { return peer.StatusOf(true) == "connected"; }));

    const auto times = harness.Times("Failed connecting to a game server");
    // The tolerance leaves room for the extra millisecond that the test advances.
    EXPECT_NEAR(times[1] - times[0], 1.0, 0.01);
    std::vector<std::string> statuses;
    std::vector<Payload> allocationRequests;
    // The server's list also holds the character choices, so only the two kinds of message under
    // test are picked out, in order.
    for (const auto& message : server.Controls().Messages()) {
        if (message.name == "SetConnectionStatusPlayerCommand")
            statuses.push_back(std::string(message.payload.GetText("status").value_or("")));
        if (message.name == "GetAllocationCommand")
            allocationRequests.push_back(message.payload);
    }
    // The status follows allocations, not tries: two failed tries give one "connecting" and one
    // "failed-to-connect". The second allocation then adds "connecting" and "connected".
    EXPECT_EQ(statuses, (std::vector<std::string>{"connecting", "failed-to-connect", "connecting", "connected"}));
    // The first request carries no retry key, and the second carries retry = 1, the same number
    // the manager reports below.
    EXPECT_EQ(allocationRequests, (std::vector<Payload>{Payload(), Payload().Set("retry", 1)}));
    EXPECT_EQ(start->AllocationRetryCount(), 1);
}

TEST_F(StartGameManagerTest, NothingConnectingWithinThirtySecondsAlertsOnce)
{
    // Stays dead for the whole test, so the retries and new allocations go on until the timer ends
    // them.
    server.Controls().allocation = RoomControls::Allocation::Dead;
    HostLobby();
    auto task = start->StartGame();
    harness.Await(task);
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count("Failed connecting to a game server") == 1; }));
    // Time moves in steps of one second with frames in between, so each retry that falls due
    // really runs. After 29 steps the limit is still about a second away, and the 1.01 s below
    // crosses it.
    for (int second = 0; second < 29; ++second) {
        harness.Advance(1.0);
        harness.PumpFrames(2);
    }
    EXPECT_TRUE(ModalManager::AlertTexts().empty()) << "timed out before 30 s";
    harness.Advance(1.01);
    ASSERT_TRUE(harness.PumpUntil([&] { return !ModalManager::AlertTexts().empty(); }));
    EXPECT_EQ(ModalManager::AlertTexts(),
              std::vector<std::string>{std::string("Connecting to the game servers timed out. Please try again later. "
                                                   "If the problem persists, please contact us at ") +
                                       Support});
    // The timeout must also stop the attempts, and the check below makes sure that the many
    // failures left one open alert rather than a pile of them.
    EXPECT_FALSE(start->IsTryingToConnect());
    EXPECT_EQ(ModalManager::OpenAlerts().size(), 1u);
}

} // namespace
} // namespace Brindlecove::Matchmaker
