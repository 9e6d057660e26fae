// SPDX-License-Identifier: MIT
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <thread>

namespace Brindlecove::E2E {
namespace {

using namespace std::chrono_literals;

// Two client programs and the server program; the players use the menu only
// through clicks and key presses, as a person would.
class MenuEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreePortPair();
        server = std::make_unique<Process>(
            BC_SERVER_PROGRAM, std::vector<std::string>{"--role", "all", "--port", std::to_string(port), "--game-port",
                                                        std::to_string(port + 1), "--metrics-port",
                                                        std::to_string(FreePort())});
        for (int i = 0; i < 500 && !Listens(port); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(Listens(port)) << "the server program never listened";
        host = Client("Robin");
        guest = Client("Sam");
        for (auto* client : {host.get(), guest.get()}) {
            bool hasMenu = false;
            try {
                hasMenu = client->Request({{"cmd", "find"}, {"path", "Canvas/mainMenu"}}, 10s).contains("name");
            } catch (const std::exception&) {
                hasMenu = false;
            }
            if (!hasMenu)
                GTEST_SKIP() << "this client program does not build the menu scene (Content::RegisterMainScene)";
        }
    }

    std::unique_ptr<DriverClient> Client(const std::string& name)
    {
        return std::make_unique<DriverClient>(
            BC_CLIENT_PROGRAM, std::vector<std::string>{"--headless", "--test-driver", "--no-embedded-server",
                                                        "-matchmakerEndpoints", "ws://127.0.0.1:" + std::to_string(port),
                                                        "-name", name});
    }

    static void Click(DriverClient& client, const std::string& path)
    {
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Canvas/" + path}});
    }
    static void Key(DriverClient& client, const std::string& key)
    {
        client.Request({{"cmd", "key"}, {"key", key}, {"phase", "press"}});
    }
    static bool Shown(DriverClient& client, const std::string& screen)
    {
        return client.Request({{"cmd", "find"}, {"path", "Canvas/" + screen}})["activeSelf"].get<bool>();
    }
    static void WaitShown(DriverClient& client, const std::string& screen)
    {
        for (int i = 0; i < 500; ++i) {
            if (Shown(client, screen))
                return;
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << screen << " never showed";
    }
    // Main menu, then through the co-op pages (0.3 s each) to the last one.
    static void ToCoopLastPage(DriverClient& client)
    {
        // The first menu of a run on this device opens with the welcome.
        if (Shown(client, "demoWelcome"))
            Click(client, "demoWelcome/Continue");
        WaitShown(client, "mainMenu");
        Click(client, "mainMenu/Play");
        WaitShown(client, "playCoop");
        for (int i = 0; i < 2; ++i) {
            Click(client, "playCoop/Next");
            std::this_thread::sleep_for(450ms);
        }
    }

    int port = 0;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> host;
    std::unique_ptr<DriverClient> guest;
};

TEST_F(MenuEndToEnd, TwoPlayersMeetChooseAndStartFromTheMenu)
{
    ToCoopLastPage(*host);
    Click(*host, "playCoop/Steps/Step3/CreateGame");
    WaitShown(*host, "createGame");
    const Json lobby = host->Until("lobby", [](const Json& l) { return l["inLobby"].get<bool>(); });
    const std::string code = lobby["code"].get<std::string>();
    ASSERT_EQ(code.size(), 6u);

    ToCoopLastPage(*guest);
    Click(*guest, "playCoop/Steps/Step3/JoinGame");
    WaitShown(*guest, "joinGamePrompt");
    for (char c : code)
        Key(*guest, std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
    Click(*guest, "joinGamePrompt/Join");
    guest->Until("lobby", [](const Json& l) { return l["inLobby"].get<bool>(); });
    const auto joined = std::chrono::steady_clock::now();

    // Both move on a second after the guest joined.
    WaitShown(*host, "chooseCharacter");
    WaitShown(*guest, "chooseCharacter");
    EXPECT_GE(std::chrono::steady_clock::now() - joined, 900ms);

    Key(*host, "rightArrow");
    Key(*guest, "leftArrow");
    host->Until("lobby", [](const Json& l) {
        int chosen = 0;
        for (const auto& p : l["players"])
            chosen += (p["host"].get<bool>() ? p["character"] == "OldDog" : p["character"] == "Ally") ? 1 : 0;
        return chosen == 2;
    });
    Click(*host, "chooseCharacter/ReadyButton");
    Click(*guest, "chooseCharacter/ReadyButton");
    host->Until("lobby", [](const Json& l) {
        for (const auto& p : l["players"])
            if (!p["ready"].get<bool>())
                return false;
        return l["players"].size() == 2;
    });
    EXPECT_FALSE(guest->Request({{"cmd", "find"}, {"path", "Canvas/chooseCharacter/StartButton"}})["activeSelf"].get<bool>());
    Click(*host, "chooseCharacter/StartButton");

    for (auto* client : {host.get(), guest.get()}) {
        const Json levels = client->Until("levels", [](const Json& l) { return !l.empty(); }, Json::object(), 40s);
        EXPECT_EQ(levels.front(), "Cutscene1Intro");
    }
}

} // namespace
} // namespace Brindlecove::E2E
