// SPDX-License-Identifier: MIT
#include "game/matchmaker/matchmaker_manager.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/matchmaking_error.hpp"
#include "game/network/room_ops.hpp"
#include "rooms/client/client.hpp"
#include "schema/lobby_state.hpp"
#include "tests/game/support/loopback.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>

namespace Brindlecove::Matchmaker {
namespace {

using Network::MatchmakerCommands;
using Network::MatchmakingError;
using TestSupport::ClientHarness;
using TestSupport::DeadEndpoint;
using TestSupport::LoopbackServer;
using UI::ModalManager;

// Log text counted to learn how many reconnection attempts have begun. Its time stamps also give
// the span between the first attempt and the last.
constexpr const char* Attempt = "Attempting to reconnect to lobby";
// Log text counted to learn how many attempts have ended in failure. Waiting for it tells a test
// that the client now sits in the delay before the next attempt.
constexpr const char* Failed = "Failed to reconnect";

// Runs a real manager against a loopback server, with the main menu replaced by a counter. Tests
// read the outcome from three places: the modal record, the harness log and the two counters.
class MatchmakerManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The modal record is static and outlives a test, so it is emptied before each one.
        ModalManager::ClearRecord();
        manager = &harness.GetEngine().CreateObject("Matchmaker").AddComponent<MatchmakerManager>();
        manager->ProductionMatchmakerEndpoints = {server.Endpoint()};
        // Stands in for showing the main menu. A count, rather than a flag, lets tests tell one
        // return to the menu from two.
        manager->_mainMenuHandler = [this] { ++mainMenuShown; };
        reconnects = MatchmakerManager::OnReconnect().Subscribe([this] { ++reconnectCount; });
    }
    void TearDown() override
    {
        // Leaving is harmless to tests that have already left, and the frames give the leave time
        // to run before the server is destroyed.
        auto leave = MatchmakerManager::Leave();
        harness.PumpFrames(3);
    }

    // Runs the task to its end; the failure's text, or empty on success.
    std::string Outcome(Core::Task<>& task, int* code = nullptr)
    {
        // Frames must be pumped here, since the client and its tasks advance only while the
        // harness runs.
        harness.PumpUntil([&] { return task.IsDone(); });
        try {
            // Taking the result rethrows the failure the task ended with, which the handlers below
            // turn into text.
            task.TakeResult();
            return {};
        } catch (const MatchmakingError& error) {
            // Only a MatchmakingError carries a code. On success or any other failure the caller's
            // variable keeps its old value, so callers should start it at a value that is no valid
            // code.
            if (code)
                *code = error.Code();
            return error.what();
        } catch (const std::exception& error) {
            return error.what();
        }
    }

    // The ASSERT macros return from the function they stand in with no value, so this helper has
    // to be void.
    void CreateLobby()
    {
        auto task = manager->CreateLobby(Detective::OldDog);
        ASSERT_EQ(Outcome(task), "");
        ASSERT_TRUE(MatchmakerManager::IsInLobby());
    }

    LoopbackServer server;
    ClientHarness harness;
    MatchmakerManager* manager = nullptr;
    int reconnectCount = 0;
    int mainMenuShown = 0;
    // Declared after the counters, so it is destroyed before them: its callback writes to
    // reconnectCount.
    Core::Subscription reconnects;
};

TEST_F(MatchmakerManagerTest, EndpointsAreTriedInOrderWithTheMethodTexts)
{
    // Two dead endpoints before the live one force the manager through the whole list. The first
    // text names no method; the numbers start with the second endpoint, as "method 2 of 3".
    manager->ProductionMatchmakerEndpoints = {DeadEndpoint(), DeadEndpoint(), server.Endpoint()};
    CreateLobby();
    EXPECT_EQ(ModalManager::LoadingTexts(),
              (std::vector<std::string>{"Connecting to the server", "Connecting to the server, using method 2 of 3",
                                        "Connecting to the server, using method 3 of 3"}));
    // The caller closes the overlay.
    EXPECT_EQ(ModalManager::OpenLoading(), "Connecting to the server, using method 3 of 3");
    // The log numbers methods from 1, so the two dead endpoints are methods 1 and 2, each failing
    // once.
    EXPECT_EQ(harness.Count("Error connecting to the matchmaker (method 1)"), 1);
    EXPECT_EQ(harness.Count("Error connecting to the matchmaker (method 2)"), 1);
    const std::string self = MatchmakerManager::Lobby()->SessionId();
    // The lobby can be joined before the first state has arrived, so the test waits for its own
    // entry before reading it.
    ASSERT_TRUE(harness.PumpUntil([&] { return MatchmakerManager::State()->players().Contains(self); }));
    const auto* member = MatchmakerManager::State()->players().Find(self);
    EXPECT_TRUE(member->host());
    EXPECT_FALSE(member->gameVersion().value_or("").empty());
    EXPECT_EQ(member->gamePlatform(), "LinuxPlayer");
}

// With a single endpoint there is nothing to fall back to: one attempt, one plain text without a
// method number, and one general error for the caller.
TEST_F(MatchmakerManagerTest, OneDeadEndpointFailsAfterOneAttempt)
{
    manager->ProductionMatchmakerEndpoints = {DeadEndpoint()};
    auto task = manager->CreateLobby(Detective::OldDog);
    EXPECT_EQ(Outcome(task), "Failed to connect to the matchmaker");
    EXPECT_EQ(ModalManager::LoadingTexts(), std::vector<std::string>{"Connecting to the server"});
    EXPECT_EQ(harness.Count("Connecting to the matchmaker, trying endpoint"), 1);
    EXPECT_FALSE(MatchmakerManager::IsInLobby());
}

TEST_F(MatchmakerManagerTest, UnknownCodeFailsWith4212AndTriesNoOtherEndpoint)
{
    // The same live endpoint is listed three times, so a wrong fallback would find a working
    // server and show up as more than one attempt in the log. An unknown code is an answer from
    // the server, not a connection failure, so trying elsewhere is pointless.
    manager->ProductionMatchmakerEndpoints = {server.Endpoint(), server.Endpoint(), server.Endpoint()};
    auto task = manager->JoinLobby("ZZZZZZ");
    int code = 0;
    EXPECT_NE(Outcome(task, &code), "");
    EXPECT_EQ(code, MatchmakingError::RoomNotFound);
    EXPECT_EQ(harness.Count("Connecting to the matchmaker, trying endpoint"), 1);
    EXPECT_FALSE(MatchmakerManager::IsInLobby());
}

TEST_F(MatchmakerManagerTest, TransportLossReconnectsAndAnnouncesItOnce)
{
    CreateLobby();
    const std::string sessionId = MatchmakerManager::Lobby()->SessionId();
    // Drops the "Connecting to the server" text left by the creation, so the exact list compared
    // below holds only what the reconnection showed.
    ModalManager::ClearRecord();
    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return reconnectCount == 1; }));
    // The wait above stops at the first announcement. Ten more frames give a second one the chance
    // to appear.
    harness.PumpFrames(10);
    EXPECT_EQ(reconnectCount, 1);
    EXPECT_TRUE(MatchmakerManager::IsInLobby());
    // An unchanged session id shows that the client took its old seat back instead of joining as a
    // new member.
    EXPECT_EQ(MatchmakerManager::Lobby()->SessionId(), sessionId);
    EXPECT_EQ(ModalManager::LoadingTexts(), std::vector<std::string>{"Connection lost, reconnecting..."});
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    EXPECT_EQ(harness.Count("Successfully reconnected!"), 1);
    // Sends go to the new lobby.
    auto send = MatchmakerCommands::SetReadyCommand();
    ASSERT_TRUE(harness.PumpUntil([&] { return !server.Controls().Messages().empty(); }));
    EXPECT_EQ(server.Controls().Messages().back().name, "SetReadyCommand");
}

TEST_F(MatchmakerManagerTest, ReconnectionGivesUpWithinTheSeatWindow)
{
    CreateLobby();
    ModalManager::ClearRecord();
    server.DropAll();
    // Dropping the connection starts the reconnection, and stopping the server makes each attempt
    // fail.
    server.Stop();
    // The first attempt comes without a delay, so no time has to be advanced before this wait.
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(Failed) == 1; }));
    EXPECT_EQ(ModalManager::OpenLoading(), "Connection lost, reconnecting...");
    EXPECT_TRUE(ModalManager::LoadingCancellable());
    const double delay = MatchmakerManager::_millisecondsRetryDelay / 1000.0;
    // Each round covers the wait after one failed attempt. The loop starts at 1 because the first
    // attempt has already failed above.
    for (int attempt = 1; attempt < MatchmakerManager::_maxReconnectionAttemptsOnDisconnect; ++attempt) {
        // Just short of the delay nothing new may have begun. The next 0.101 s passes the delay by
        // a millisecond and the next attempt runs. In the first round the count is still 1 before
        // that step, and the wait after it ends at 2 failures.
        harness.Advance(delay - 0.1);
        ASSERT_EQ(harness.Count(Attempt), attempt);
        harness.Advance(0.101);
        ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(Failed) == attempt + 1; }));
    }
    // After the last failure one more delay passes before the manager gives up the lobby.
    harness.Advance(delay + 0.001);
    ASSERT_TRUE(harness.PumpUntil([&] { return !MatchmakerManager::IsInLobby(); }));
    const auto times = harness.Times(Attempt);
    ASSERT_EQ(times.size(), static_cast<std::size_t>(MatchmakerManager::_maxReconnectionAttemptsOnDisconnect));
    // No attempt starts after the server has given the seat away.
    EXPECT_LE(times.back() - times.front(), MatchmakerManager::SeatWindowSeconds);
    // The lower bound: the attempts must also use up nearly the whole window, to within one delay
    // and 0.2 s, so the client does not give up while its seat is still held.
    EXPECT_GE(times.back() - times.front(), MatchmakerManager::SeatWindowSeconds - delay - 0.2);
    EXPECT_EQ(reconnectCount, 0);
    EXPECT_EQ(mainMenuShown, 1);
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"The server cannot be reached"});
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
}

TEST_F(MatchmakerManagerTest, SlowAttemptsStopAtTheSeatWindowToo)
{
    CreateLobby();
    ModalManager::ClearRecord();
    server.DropAll();
    server.Stop();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(Failed) == 1; }));
    // Each failed attempt here takes 50 s of waiting in all (as attempts that
    // hit their connect timeout would): the window, not the count, ends it.
    for (int i = 0; i < 3 && MatchmakerManager::IsInLobby(); ++i) {
        // Read before the time moves on, so the wait can recognise a new failure. The wait also
        // ends when the lobby is gone, since the window may close without another attempt.
        const int failed = harness.Count(Failed);
        harness.Advance(50.0);
        harness.PumpUntil([&] { return harness.Count(Failed) > failed || !MatchmakerManager::IsInLobby(); });
    }
    ASSERT_TRUE(harness.PumpUntil([&] { return !MatchmakerManager::IsInLobby(); }));
    // Fewer attempts than the limit prove that the count did not end the reconnection; the log
    // line below names the window as the cause.
    EXPECT_LT(harness.Count(Attempt), MatchmakerManager::_maxReconnectionAttemptsOnDisconnect);
    EXPECT_EQ(harness.Count("Reconnection window over"), 1);
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"The server cannot be reached"});
}

TEST_F(MatchmakerManagerTest, CancelOnTheOverlayLeavesForTheMainMenu)
{
    CreateLobby();
    ModalManager::ClearRecord();
    server.DropAll();
    server.Stop();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(Failed) == 1; }));
    // The state is checked right after this call with no frame pumped, so cancelling has to leave
    // the lobby, show the menu and close the overlay at once.
    ASSERT_TRUE(ModalManager::CancelLoading());
    EXPECT_FALSE(MatchmakerManager::IsInLobby());
    EXPECT_EQ(mainMenuShown, 1);
    EXPECT_FALSE(ModalManager::OpenLoading().has_value());
    // Two full delays pass, enough for a retry that was still pending to begin and raise the
    // attempt count above 1.
    harness.Advance(MatchmakerManager::_millisecondsRetryDelay / 1000.0 + 0.1);
    harness.Advance(MatchmakerManager::_millisecondsRetryDelay / 1000.0 + 0.1);
    EXPECT_EQ(harness.Count(Attempt), 1) << "the reconnection went on after Cancel";
    EXPECT_TRUE(ModalManager::AlertTexts().empty()) << "a player who chose to go is not told the server is gone";
    // Checked a second time after the delays: the abandoned reconnection must not bring up the
    // menu again.
    EXPECT_EQ(mainMenuShown, 1);
}

TEST_F(MatchmakerManagerTest, LobbyGoneOnReconnectSaysSo)
{
    // The server keeps running but holds no seats, so the attempt gets a refusal instead of a
    // connection failure. That refusal is final: one attempt, no retries, and an alert different
    // from the one for an unreachable server.
    server.Controls().keepSeats = false;
    CreateLobby();
    ModalManager::ClearRecord();
    server.DropAll();
    ASSERT_TRUE(harness.PumpUntil([&] { return !MatchmakerManager::IsInLobby(); }));
    EXPECT_EQ(harness.Count(Attempt), 1);
    EXPECT_EQ(mainMenuShown, 1);
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{"The lobby no longer exists on the server"});
}

TEST_F(MatchmakerManagerTest, LeavingDuringTheRetryWaitEndsTheReconnection)
{
    CreateLobby();
    ModalManager::ClearRecord();
    server.DropAll();
    server.Stop();
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.Count(Failed) == 1; }));
    // Leaves while the delay is running. Unlike Cancel on the overlay, which shows the main menu
    // once, this path must not show it at all.
    auto leave = MatchmakerManager::Leave();
    harness.Advance(MatchmakerManager::_millisecondsRetryDelay / 1000.0 + 0.1);
    harness.Advance(MatchmakerManager::_millisecondsRetryDelay / 1000.0 + 0.1);
    EXPECT_EQ(harness.Count(Attempt), 1);
    EXPECT_FALSE(MatchmakerManager::IsInLobby());
    EXPECT_EQ(mainMenuShown, 0) << "a player who left is not sent back with an alert";
    EXPECT_TRUE(ModalManager::AlertTexts().empty());
}

// A close the server means is no transport loss: no reconnection, and the
// player is shown the main menu with an alert naming what happened.
struct LobbyCloseCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from the other labels.
    const char* label;
    int code;
    const char* alert;
};

// The base fixture already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in Test a second time.
class MatchmakerServerCloseTest : public MatchmakerManagerTest, public ::testing::WithParamInterface<LobbyCloseCase> {};

TEST_P(MatchmakerServerCloseTest, ShowsTheMainMenuWithTheAlertOfTheCode)
{
    const LobbyCloseCase& c = GetParam();
    CreateLobby();
    ModalManager::ClearRecord();
    server.CloseAll(c.code);
    ASSERT_TRUE(harness.PumpUntil([&] { return !MatchmakerManager::IsInLobby(); }));
    // Gives a wrongly started reconnection time to show itself before the counters are compared
    // with zero.
    harness.Advance(11.0);
    EXPECT_EQ(reconnectCount, 0);
    EXPECT_EQ(harness.Count(Attempt), 0);
    EXPECT_EQ(mainMenuShown, 1);
    EXPECT_EQ(ModalManager::AlertTexts(), std::vector<std::string>{c.alert});
    EXPECT_EQ(harness.Count("Left lobby, unregistering callbacks"), 1);
    const auto lines = harness.Lines();
    // The three texts must stand in the same log line, which separate counts could not prove.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const TestSupport::LogLine& line) {
                                return line.text.find("Lobby closed by the server") != std::string::npos &&
                                       line.text.find("code = " + std::to_string(c.code)) != std::string::npos &&
                                       line.text.find("closed by test") != std::string::npos;
                            }),
              1);
}

INSTANTIATE_TEST_SUITE_P(Codes, MatchmakerServerCloseTest,
                         ::testing::Values(LobbyCloseCase{"Disposed", 4000, "The lobby was closed on the server"},
                                           LobbyCloseCase{"Shutdown", 4001, "The server was restarted for maintenance"},
                                           LobbyCloseCase{"Replaced", 4409, "This lobby was opened on another connection"},
                                           LobbyCloseCase{"Flooding", 4429,
                                                          "Too many messages were sent: the server closed the connection"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MatchmakerManagerTest, EndpointSettingsPreferTheCommandLineThenThePreferences)
{
    using M = MatchmakerManager;
    // The built-in endpoint is used when neither source gives one, and a command line holding only
    // a blank counts as none.
    const std::vector<std::string> fallback{std::string(M::DefaultEndpoint)};
    EXPECT_EQ(M::EndpointsFromSettings(std::nullopt, std::nullopt), fallback);
    EXPECT_EQ(M::EndpointsFromSettings(std::string(" "), std::nullopt), fallback);
    // A list is split at commas and the space after a comma is dropped. When both sources are set,
    // the command line replaces the preferences and the two lists are not merged.
    EXPECT_EQ(M::EndpointsFromSettings(std::nullopt, std::string("wss://a.example, ws://10.0.0.2:2567")),
              (std::vector<std::string>{"wss://a.example", "ws://10.0.0.2:2567"}));
    EXPECT_EQ(M::EndpointsFromSettings(std::string("ws://b:1"), std::string("ws://a:1")),
              std::vector<std::string>{"ws://b:1"});
}

// Where the lobby's member name comes from: the name given on the command
// line, else the platform services' names in order; a service that fails
// to answer leaves the player unnamed.
struct NameCase {
    const char* label;
    std::optional<std::string> commandLine;
    std::optional<std::string> steam;
    std::optional<std::string> gameServices;
    // When set, the first platform source throws instead of answering, and the steam value of the
    // case goes unused.
    bool steamThrows = false;

    // States the rule a second time, independently of the manager, so each case lists only its
    // sources.
    [[nodiscard]] std::optional<std::string> Expected() const
    {
        if (commandLine)
            return commandLine;
        // A failing service ends the search: with steamThrows set and "ServicesUser" available,
        // the result is still no name.
        if (steamThrows)
            return std::nullopt;
        return steam ? steam : gameServices;
    }
};

class LobbyMemberNameTest : public MatchmakerManagerTest, public ::testing::WithParamInterface<NameCase> {
protected:
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so the base one has to be called here for the
        // manager to exist.
        MatchmakerManagerTest::SetUp();
        const NameCase& c = GetParam();
        player = &harness.GetEngine().CreateObject("Player").AddComponent<Brindlecove::Player>();
        player->name = c.commandLine;
        // The sources are static and the lambdas hold their own copies of the case.
        Brindlecove::Player::SetNameSources(
            [c]() -> std::optional<std::string> {
                if (c.steamThrows)
                    throw std::runtime_error("the Steam client stopped answering");
                return c.steam;
            },
            [c] { return c.gameServices; });
    }
    void TearDown() override
    {
        // Clears the static sources, so the names of this case do not reach a later test.
        Brindlecove::Player::SetNameSources({}, {});
        MatchmakerManagerTest::TearDown();
    }

    // The name the server keeps for this client's member of the lobby (the
    // server keeps a name that was not sent as the empty text).
    std::string OwnMemberName()
    {
        const std::string self = MatchmakerManager::Lobby()->SessionId();
        // This function returns a value, so it cannot use ASSERT; the null check below handles a
        // member that never appeared.
        EXPECT_TRUE(harness.PumpUntil([&] { return MatchmakerManager::State()->players().Contains(self); }));
        const auto* member = MatchmakerManager::State()->players().Find(self);
        // The placeholder differs from the empty text, so a missing entry cannot pass for an
        // unnamed player.
        return member != nullptr ? member->name().value_or("") : "<no member>";
    }

    Brindlecove::Player* player = nullptr;
};

TEST_P(LobbyMemberNameTest, CreateSendsTheDisplayName)
{
    CreateLobby();
    EXPECT_EQ(OwnMemberName(), GetParam().Expected().value_or(""));
    // The failure is logged only when the service was really asked. With "Robin" on the command
    // line it is not, so that case expects 0 lines.
    EXPECT_EQ(harness.Count("Failed getting player name"), GetParam().steamThrows && !GetParam().commandLine ? 1 : 0);
}

TEST_P(LobbyMemberNameTest, JoinSendsTheDisplayName)
{
    // Another player's lobby, made by a plain room client.
    Rooms::Client other(server.Endpoint());
    Rooms::Options options;
    options["defaultFirstPlayer"] = std::string("OldDog");
    // Differs from the names used in the cases, so reading the host's entry by mistake would fail
    // the test.
    options["name"] = std::string("Host");
    auto created = Network::RoomOps::Create(other, "lobby", options, [] { return std::make_unique<Schema::LobbyState>(); });
    const Network::RoomOps::RoomPtr lobby = harness.Await(created);
    ASSERT_NE(lobby, nullptr);
    auto join = manager->JoinLobby(lobby->RoomId());
    ASSERT_EQ(Outcome(join), "");
    EXPECT_EQ(OwnMemberName(), GetParam().Expected().value_or(""));
    lobby->Leave(true);
}

// The first case fills all three sources to prove the order, and the next ones remove them one at
// a time. The last two make the first service throw, once without and once with a command-line
// name.
INSTANTIATE_TEST_SUITE_P(
    Sources, LobbyMemberNameTest,
    ::testing::Values(NameCase{"CommandLineWins", "Robin", "SteamUser", "ServicesUser"},
                      NameCase{"SteamUserName", std::nullopt, "SteamUser", "ServicesUser"},
                      NameCase{"GameServicesDisplayName", std::nullopt, std::nullopt, "ServicesUser"},
                      NameCase{"NoNameAnywhere", std::nullopt, std::nullopt, std::nullopt},
                      NameCase{"FailingServiceLeavesNoName", std::nullopt, std::nullopt, "ServicesUser", true},
                      NameCase{"FailingServiceUnderACommandLineName", "Robin", std::nullopt, "ServicesUser", true}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

} // namespace
} // namespace Brindlecove::Matchmaker
