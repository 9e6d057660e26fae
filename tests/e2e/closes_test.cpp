// SPDX-License-Identifier: MIT
// The server program goes away under two client programs: stopped (SIGTERM),
// killed (SIGKILL) and not restarted, killed and restarted without the room.
// Each player must end on the main menu with an alert saying what happened
// (or, after Cancel, on the main menu at once), never on a screen with
// nothing behind it.
//
// A game server that keeps its rooms across a restart has its own tests
// (restart_test.cpp); these run it with --no-snapshots, as one that keeps nothing.
#include "tests/e2e/server_under_players.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

class ClosesEndToEnd : public ServerUnderTwoPlayers {};

TEST_F(ClosesEndToEnd, StoppedServerInTheLobbySendsBothPlayersToTheMainMenuWithWhy)
{
    StartBothRoles();
    const std::vector<std::string> menu{"-matchmakerEndpoints", "ws://127.0.0.1:" + std::to_string(port)};
    host = Client("host", menu);
    guest = Client("guest", menu);
    // A fresh device: the menu opens on the welcome once its first frame has run.
    for (auto* client : {host.get(), guest.get()})
        MenuPlayer::WaitShown(*client, "demoWelcome");
    ASSERT_EQ(MenuPlayer::CreateAndJoin(*host, *guest).size(), 6u);
    MenuPlayer::ChooseOpposite(*host, *guest);

    Signal(SIGTERM);
    for (auto* client : {host.get(), guest.get()}) {
        ExpectMainMenuWithAlert(*client, Maintenance, false);
        EXPECT_GE(client->Query("logCount", {{"text", "Lobby closed by the server"}}).get<int>(), 1);
        EXPECT_GE(client->Query("logCount", {{"text", "code = 4001"}}).get<int>(), 1);
        EXPECT_EQ(client->Query("logCount", {{"text", "Attempting to reconnect to lobby"}}).get<int>(), 0);
    }
}

TEST_F(ClosesEndToEnd, StoppedServerInLevel1SendsBothPlayersToTheMainMenuWithWhy)
{
    StartGameServer({"--no-snapshots"});
    BothInLevel1();
    Signal(SIGTERM);
    for (auto* client : {host.get(), guest.get()}) {
        ExpectMainMenuWithAlert(*client, Maintenance, true);
        EXPECT_GE(client->Query("logCount", {{"text", "Game room closed by the server"}}).get<int>(), 1);
        EXPECT_GE(client->Query("logCount", {{"text", "code = 4001"}}).get<int>(), 1);
        EXPECT_EQ(client->Query("logCount", {{"text", "attempting to reconnect"}}).get<int>(), 0);
    }
}

TEST_F(ClosesEndToEnd, KilledServerInLevel1IsGivenUpOnAsUnreachable)
{
    StartGameServer();
    BothInLevel1();
    Signal(SIGKILL);
    for (auto* client : {host.get(), guest.get()}) {
        AdvanceUntil(*client, "modals", [](const Json& m) { return m["loading"] == "Connection lost, reconnecting..."; });
        ExpectMainMenuWithAlert(*client, Unreachable, true);
        EXPECT_EQ(client->Query("logCount", {{"text", "Game disconnected, attempting to reconnect"}}).get<int>(), 10);
    }
}

TEST_F(ClosesEndToEnd, RestartedServerWithoutTheGameIsToldApartFromAnUnreachableOne)
{
    StartGameServer();
    BothInLevel1();
    Signal(SIGKILL);
    for (auto* client : {host.get(), guest.get()})
        client->Until("logCount", [](const Json& n) { return n.get<int>() >= 1; }, {{"text", "Failed to reconnect"}});
    // Back on the same port, without the room: the next attempt is answered 4212.
    StartGameServer({"--no-snapshots"});
    for (auto* client : {host.get(), guest.get()}) {
        ExpectMainMenuWithAlert(*client, GameGone, true);
        EXPECT_LT(client->Query("logCount", {{"text", "Game disconnected, attempting to reconnect"}}).get<int>(), 10);
    }
}

TEST_F(ClosesEndToEnd, KilledLobbyServerIsWaitedForOnlyWhileTheSeatIsKeptAndCancelLeavesAtOnce)
{
    StartBothRoles();
    const std::vector<std::string> menu{"--manual-clock", "-matchmakerEndpoints", "ws://127.0.0.1:" + std::to_string(port)};
    host = Client("host", menu);
    guest = Client("guest", menu);
    // Through the menus to the character screen, on the frozen clock.
    const auto waitShown = [](DriverClient& client, const std::string& screen) {
        AdvanceUntil(client, "ping", [&](const Json&) { return MenuPlayer::Shown(client, screen); }, 5.0);
    };
    const auto toLastCoopPage = [&](DriverClient& client) {
        PastTheWelcome(client);
        MenuPlayer::Click(client, "mainMenu/Play");
        waitShown(client, "playCoop");
        for (int i = 0; i < 2; ++i) {
            MenuPlayer::Click(client, "playCoop/Next");
            client.Request({{"cmd", "advance"}, {"seconds", 0.5}, {"step", 0.05}}); // a page change takes 300 ms
        }
    };
    toLastCoopPage(*host);
    MenuPlayer::Click(*host, "playCoop/Steps/Step3/CreateGame");
    const std::string code = AdvanceUntil(*host, "lobby", [](const Json& l) { return l["inLobby"].get<bool>(); })["code"];
    toLastCoopPage(*guest);
    MenuPlayer::Click(*guest, "playCoop/Steps/Step3/JoinGame");
    waitShown(*guest, "joinGamePrompt");
    for (char c : code)
        MenuPlayer::Key(*guest, std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
    MenuPlayer::Click(*guest, "joinGamePrompt/Join");
    AdvanceUntil(*guest, "lobby", [](const Json& l) { return l["inLobby"].get<bool>(); });
    for (auto* client : {host.get(), guest.get()})
        waitShown(*client, "chooseCharacter");

    const double lostAt = Ping(*guest)["time"].get<double>();
    Signal(SIGKILL);
    for (auto* client : {host.get(), guest.get()}) {
        const Json modals = client->Until("modals", [](const Json& m) { return !m["loading"].is_null(); });
        EXPECT_EQ(modals["loading"], "Connection lost, reconnecting...");
        EXPECT_TRUE(modals["loadingCancellable"].get<bool>());
    }

    // The host presses Cancel: the main menu at once, nothing to confirm.
    host->Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Modals/Loading/CancelButton"}});
    AdvanceUntil(*host, "ping", [&](const Json&) { return MenuPlayer::Shown(*host, "mainMenu"); }, 3.0);
    EXPECT_TRUE(host->Query("modals")["loading"].is_null());
    EXPECT_TRUE(host->Query("modals")["alerts"].empty());
    EXPECT_FALSE(host->Query("lobby")["inLobby"].get<bool>());
    const int hostAttempts = host->Query("logCount", {{"text", "Attempting to reconnect to lobby"}}).get<int>();
    host->Request({{"cmd", "advance"}, {"seconds", 30.0}, {"step", 0.5}});
    EXPECT_EQ(host->Query("logCount", {{"text", "Attempting to reconnect to lobby"}}).get<int>(), hostAttempts)
        << "the reconnection went on after Cancel";

    // The guest waits: told within the 120 s the server would have kept the seat.
    AdvanceUntil(*guest, "modals", [](const Json& m) { return HasAlert(m, Unreachable); }, 130.0);
    const double waited = Ping(*guest)["time"].get<double>() - lostAt;
    EXPECT_GE(waited, 110.0);
    EXPECT_LE(waited, 122.0);
    EXPECT_EQ(guest->Query("logCount", {{"text", "Attempting to reconnect to lobby"}}).get<int>(), 12);
    ExpectMainMenuWithAlert(*guest, Unreachable, true);
}

} // namespace
} // namespace Brindlecove::E2E
