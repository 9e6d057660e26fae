// SPDX-License-Identifier: MIT
// The server program goes away under two client programs: stopped (SIGTERM),
// killed (SIGKILL) and not restarted, killed and restarted without the room.
// Each player must end on the main menu with an alert saying what happened
// (or, after Cancel, on the main menu at once), never on a screen with
// nothing behind it.
//
// Quick by the clients' --manual-clock: game time, which every reconnection
// delay counts, moves only when the test says, so the 10 attempts 5 s apart
// of a game room and the 120 s seat window of a lobby pass in a few real
// seconds. Network I/O still runs in real time.
#include "tests/e2e/menu_player.hpp"
#include "tests/e2e/process.hpp"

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

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* Maintenance = "The server was restarted for maintenance";
constexpr const char* Unreachable = "The server cannot be reached";
constexpr const char* GameGone = "The game no longer exists on the server";

class ClosesEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("bc-closes-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        host.reset();
        guest.reset();
        server.reset();
        fs::remove_all(folder);
    }

    // A device of its own for each client: settings, preferences and logs in the test's folder.
    std::unique_ptr<DriverClient> Client(const std::string& who, std::vector<std::string> arguments)
    {
        const std::vector<std::string> common{"--headless", "--test-driver", "--no-embedded-server"};
        arguments.insert(arguments.begin(), common.begin(), common.end());
        return std::make_unique<DriverClient>(
            BC_CLIENT_PROGRAM, std::move(arguments),
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (folder / who / "config").string()},
                                               {"XDG_STATE_HOME", (folder / who / "state").string()}});
    }

    // The server program with both roles (lobbies on port, games on port + 1).
    void StartBothRoles()
    {
        port = FreePortPair();
        server = StartServerWithBothRoles(BC_SERVER_PROGRAM, port);
        ASSERT_TRUE(Listens(port)) << "the server program never listened";
    }

    // A game server alone on gamePort that opens any room a client names (the
    // development shortcut's rooms).
    void StartGameServer()
    {
        server = std::make_unique<Process>(
            BC_SERVER_PROGRAM,
            std::vector<std::string>{"--role", "game", "--port", std::to_string(gamePort), "--no-metrics"},
            std::map<std::string, std::string>{{"BRINDLECOVE_ALLOW_ANY_ROOM_ID", "1"}});
        for (int i = 0; i < 500 && !Listens(gamePort); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(Listens(gamePort)) << "the game server never listened";
    }

    void Signal(int signal)
    {
        ASSERT_EQ(::kill(server->Pid(), signal), 0);
        const auto status = server->Wait(10s);
        ASSERT_TRUE(status.has_value()) << "the server did not end";
        if (signal == SIGTERM) {
            EXPECT_EQ(*status, 0) << "a stopped server exits cleanly";
        }
    }

    // Lets game time pass (1 s at a time, `seconds` at most) until the query shows pred.
    // "ping" is the driver's own request (frame and game time).
    static Json AdvanceUntil(DriverClient& client, const std::string& query, const std::function<bool(const Json&)>& pred,
                             double seconds = 30.0)
    {
        const auto read = [&] { return query == "ping" ? Ping(client) : client.Query(query); };
        Json value = read();
        for (double passed = 0; passed < seconds && !pred(value); passed += 1.0) {
            client.Request({{"cmd", "advance"}, {"seconds", 1.0}, {"step", 0.05}});
            value = read();
        }
        EXPECT_TRUE(pred(value)) << query << ": " << value.dump();
        return value;
    }

    static Json Ping(DriverClient& client) { return client.Request({{"cmd", "ping"}}); }

    static bool HasAlert(const Json& modals, const std::string& text)
    {
        for (const auto& alert : modals["alerts"])
            if (alert == text)
                return true;
        return false;
    }

    // A fresh device opens on the welcome: the player reads it once, as in a first run.
    static void PastTheWelcome(DriverClient& client)
    {
        MenuPlayer::WaitShown(client, "demoWelcome");
        // On a frozen clock the screen may not take clicks yet: again after each second.
        for (int i = 0; i < 5 && !MenuPlayer::Shown(client, "mainMenu"); ++i) {
            MenuPlayer::Click(client, "demoWelcome/Continue");
            client.Request({{"cmd", "advance"}, {"seconds", 1.0}, {"step", 0.05}});
        }
        ASSERT_TRUE(MenuPlayer::Shown(client, "mainMenu")) << "the welcome never let the player past";
    }

    // Both detectives in one game room by the development shortcut, then in Level 1 with its cover lifted.
    void BothInLevel1()
    {
        const std::string endpoint = "ws://127.0.0.1:" + std::to_string(gamePort);
        const std::vector<std::string> autostart{"--manual-clock", "-autostart", "-autostartEndpoint", endpoint,
                                                 "-autostartRoomId", "CLOSES"};
        host = Client("host", autostart);
        PastTheWelcome(*host);
        host->Until("game", [](const Json& g) { return g["inRoom"].get<bool>(); });
        guest = Client("guest", autostart);
        PastTheWelcome(*guest);
        for (auto* client : {host.get(), guest.get()})
            client->Until("game", [](const Json& g) { return g["inRoom"].get<bool>() && g["players"].size() == 2; });
        for (auto* client : {host.get(), guest.get()})
            client->Action("moveToLevel", {{"level", "Level1"}});
        for (auto* client : {host.get(), guest.get()})
            AdvanceUntil(*client, "level1", [](const Json& l) { return l["active"] == true && l.value("visible", false); });
    }

    // What the player sees at the end: the main menu scene, the alert
    // `text` drawn on top; once confirmed, the main menu screen itself.
    void ExpectMainMenuWithAlert(DriverClient& client, const std::string& text, bool manualClock)
    {
        // 10 attempts 5 s apart is the longest a game room tries; a lobby's wait has its own test.
        const Json modals = manualClock ? AdvanceUntil(client, "modals", [&](const Json& m) { return HasAlert(m, text); }, 60.0)
                                        : client.Until("modals", [&](const Json& m) { return HasAlert(m, text); });
        EXPECT_TRUE(modals["loading"].is_null()) << "the reconnection overlay is still up";
        EXPECT_EQ(modals["alerts"].size(), 1u) << modals.dump();
        // The player reads the drawn panel, not the record.
        EXPECT_EQ(client.Request({{"cmd", "text"}, {"path", "Modals/Alert/Panel/Text"}}), text);
        const auto inMain = [](const Json& s) { return s["active"] == "Main"; };
        if (manualClock)
            AdvanceUntil(client, "scene", inMain);
        else
            client.Until("scene", inMain);
        client.Action("confirmAlert");
        const auto menuShown = [&](const Json&) { return MenuPlayer::Shown(client, "mainMenu"); };
        if (manualClock)
            AdvanceUntil(client, "ping", menuShown, 5.0);
        else
            MenuPlayer::WaitShown(client, "mainMenu");
        EXPECT_TRUE(MenuPlayer::Shown(client, "mainMenu"));
        EXPECT_FALSE(client.Query("game")["inRoom"].get<bool>());
        EXPECT_FALSE(client.Query("lobby")["inLobby"].get<bool>());
    }

    fs::path folder;
    int port = 0;
    int gamePort = FreePort();
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> host;
    std::unique_ptr<DriverClient> guest;
};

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
    StartGameServer();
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
    StartGameServer();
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
