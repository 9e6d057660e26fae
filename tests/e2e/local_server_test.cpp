// SPDX-License-Identifier: MIT
// Two clients on one machine share the local server the first one started.
// When that client quits, the other one takes over on its next create: it
// starts a local server of its own, or says plainly why it cannot.
#include "tests/e2e/menu_player.hpp"
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* Started = "Started the embedded local server";
constexpr const char* Shared = "A server already answers on the local port";
constexpr const char* TookOver = "this client now runs its own";

class LocalServerTakeover : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreePortPair();
        home = fs::temp_directory_path() / ("brindlecove-takeover-" + std::to_string(::getpid()));
        fs::remove_all(home);
    }
    void TearDown() override { fs::remove_all(home); }

    // A client with the embedded local server on the test's ports, and a
    // device (settings folder) of its own.
    std::unique_ptr<DriverClient> Client(const std::string& name)
    {
        const fs::path config = home / name;
        fs::create_directories(config);
        return std::make_unique<DriverClient>(
            BC_CLIENT_PROGRAM, std::vector<std::string>{"--headless", "--test-driver", "-localServerPort", std::to_string(port)},
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", config.string()}, {"XDG_STATE_HOME", config.string()}, {"ALSOFT_DRIVERS", "null"}});
    }
    static int LogCount(DriverClient& client, const char* text)
    {
        return client.Query("logCount", {{"text", text}}).get<int>();
    }
    // The first client runs the server, the second uses it; then the first quits.
    void SecondClientOutlivesTheFirst()
    {
        auto first = Client("first");
        ASSERT_EQ(LogCount(*first, Started), 1);
        ASSERT_TRUE(Listens(port));
        second = Client("second");
        ASSERT_EQ(LogCount(*second, Shared), 1);
        EXPECT_EQ(LogCount(*second, Started), 0);
        first->GetProcess().WriteLine(Json{{"cmd", "quit"}}.dump());
        ASSERT_EQ(first->GetProcess().Wait(10s), 0);
        for (int i = 0; i < 500 && Listens(port); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_FALSE(Listens(port)) << "the local server went with its client";
    }
    // Create, as the player does it from the main menu.
    void ClickCreate(DriverClient& client)
    {
        MenuPlayer::ToCoopLastPage(client);
        MenuPlayer::Click(client, "playCoop/Steps/Step3/CreateGame");
    }

    int port = 0;
    fs::path home;
    std::unique_ptr<DriverClient> second;
};

TEST_F(LocalServerTakeover, TheRemainingClientStartsItsOwnServerAndOthersPlayOnIt)
{
    SecondClientOutlivesTheFirst();
    ClickCreate(*second);
    second->Until("lobby", [](const Json& lobby) { return lobby.value("inLobby", false); });
    MenuPlayer::WaitShown(*second, "createGame");
    EXPECT_TRUE(second->Query("modals")["alerts"].empty());
    EXPECT_EQ(LogCount(*second, TookOver), 1);
    EXPECT_TRUE(Listens(port));

    // A client started now finds the new server and joins the game made on it.
    auto third = Client("third");
    EXPECT_EQ(LogCount(*third, Shared), 1);
    const std::string code = second->Query("lobby")["code"].get<std::string>();
    third->Run("joinLobby", {{"code", code}});
    second->Until("lobby", [](const Json& lobby) { return lobby["players"].size() == 2; });
}

TEST_F(LocalServerTakeover, WhenNoNewServerCanStartThePlayerIsToldWhatHappened)
{
    SecondClientOutlivesTheFirst();
    // Something else holds the local game port: the new server cannot start.
    const int blocker = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(blocker, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port + 1));
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(blocker, 4), 0);

    ClickCreate(*second);
    const Json modals = second->Until("modals", [](const Json& m) { return !m["alerts"].empty(); });
    ::close(blocker);
    ASSERT_EQ(modals["alerts"].size(), 1u);
    const std::string alert = modals["alerts"][0].get<std::string>();
    EXPECT_NE(alert.find("local server"), std::string::npos) << alert;
    EXPECT_EQ(alert.find("unknown error"), std::string::npos) << alert;
    EXPECT_EQ(LogCount(*second, TookOver), 0);
    EXPECT_FALSE(second->Query("lobby").value("inLobby", false));
}

} // namespace
} // namespace Brindlecove::E2E
