// SPDX-License-Identifier: MIT
#pragma once

// The server program and two client programs under the test driver, for the
// tests that stop, kill and restart the server under the players.
//
// Quick by the clients' --manual-clock: game time, which every reconnection
// delay counts, moves only when the test says, so the 10 attempts 5 s apart
// of a game room and the 120 s seat window of a lobby pass in a few real
// seconds. Network I/O still runs in real time.
#include "tests/e2e/menu_player.hpp"
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

inline constexpr const char* Maintenance = "The server was restarted for maintenance";
inline constexpr const char* Unreachable = "The server cannot be reached";
inline constexpr const char* GameGone = "The game no longer exists on the server";

class ServerUnderTwoPlayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("bc-e2e-" + std::to_string(::getpid()) + "-" +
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
    // development shortcut's rooms). It keeps its rooms in dataFolder, so a
    // restart on gamePort brings them back; `arguments` come after ours.
    void StartGameServer(const std::vector<std::string>& arguments = {})
    {
        std::vector<std::string> all{"--role", "game", "--port", std::to_string(gamePort), "--no-metrics"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        server = std::make_unique<Process>(
            BC_SERVER_PROGRAM, std::move(all),
            std::map<std::string, std::string>{{"BRINDLECOVE_ALLOW_ANY_ROOM_ID", "1"},
                                               {"BRINDLECOVE_DATA_DIR", (folder / "server-data").string()}});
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

} // namespace Brindlecove::E2E
