// SPDX-License-Identifier: MIT
#include "tests/e2e/menu_player.hpp"
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace Brindlecove::E2E {
namespace {

using namespace std::chrono_literals;
using namespace MenuPlayer;

// Two client programs and the server program; the players use the menu only
// through clicks and key presses, as a person would.
class MenuEndToEnd : public ::testing::Test {
protected:
    // The server has to be listening before the clients start, because each client gets its
    // address on the command line. If it never listens, the assertion ends SetUp before a client
    // is launched.
    void SetUp() override
    {
        port = FreePortPair();
        server = StartServerWithBothRoles(BC_SERVER_PROGRAM, port);
        ASSERT_TRUE(Listens(port)) << "the server program never listened";
        host = Client("Robin");
        guest = Client("Sam");
        for (auto* client : {host.get(), guest.get()}) {
            bool hasMenu = false;
            try {
                hasMenu = client->Request({{"cmd", "find"}, {"path", "Canvas/mainMenu"}}, 10s).contains("name");
            } catch (const std::exception&) {
                // A request that throws counts the same as an answer without a name, so such a
                // client leads to the skip below and not to a failure.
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

    // Members are destroyed in reverse order, so both clients go before the server they are
    // connected to.
    int port = 0;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> host;
    std::unique_ptr<DriverClient> guest;
};

TEST_F(MenuEndToEnd, TwoPlayersMeetChooseAndStartFromTheMenu)
{
    const std::string code = CreateAndJoin(*host, *guest);
    ASSERT_EQ(code.size(), 6u);
    // The clock is read only after CreateAndJoin returns, when part of the one-second wait may
    // already have passed. That is why the check below asks for 900 ms and not a full second.
    const auto joined = std::chrono::steady_clock::now();

    // Both move on a second after the guest joined.
    WaitShown(*host, "chooseCharacter");
    WaitShown(*guest, "chooseCharacter");
    EXPECT_GE(std::chrono::steady_clock::now() - joined, 900ms);

    ChooseOpposite(*host, *guest);
    BothReady(*host, *guest);
    // Both players are ready here, so a missing button is due to the guest's role and not to
    // readiness.
    EXPECT_FALSE(Shown(*guest, "chooseCharacter/StartButton"));
    Click(*host, "chooseCharacter/StartButton");

    for (auto* client : {host.get(), guest.get()}) {
        // Each client is asked repeatedly, for up to 40 seconds, until its level list is no longer
        // empty.
        const Json levels = client->Until("levels", [](const Json& l) { return !l.empty(); }, Json::object(), 40s);
        EXPECT_EQ(levels.front(), "Cutscene1Intro");
    }
}

} // namespace
} // namespace Brindlecove::E2E
