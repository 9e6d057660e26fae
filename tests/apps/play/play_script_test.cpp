// SPDX-License-Identifier: MIT
// `scripts/play`, as the README tells a newcomer to run it: it builds what the
// game needs and starts the client, which starts its local server and shows
// the main menu on the screen.
#include "tests/apps/support/client_process.hpp"
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace Brindlecove::AppTests {
namespace {

namespace fs = std::filesystem;

bool Active(const Json& object) { return object.value("activeInHierarchy", false); }

TEST(PlayScript, BuildsStartsTheGameWithItsLocalServerAndShowsTheMainMenu)
{
    if (std::string(BC_XVFB_PROGRAM).empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    // A device of its own: the first run shows the welcome over the main menu.
    const fs::path home = fs::temp_directory_path() / ("brindlecove-play-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    VirtualDisplay display(BC_XVFB_PROGRAM);
    // The local server on ports nobody else uses, so parallel runs never meet.
    const int port = E2E::FreePortPair();
    {
        DrivenClient client(BC_PLAY_SCRIPT, {"--test-driver", "-localServerPort", std::to_string(port)},
                            {{"DISPLAY", display.Name()},
                             {"BUILD_DIR", BC_BUILD_TREE},
                             {"HOME", home.string()},
                             {"XDG_CONFIG_HOME", home.string()},
                             {"XDG_STATE_HOME", home.string()},
                             // Silent when the machine has no sound card, without ALSA's complaints.
                             {"ALSOFT_DRIVERS", "null"}});
        const auto find = [&](const char* path) { return client.Request({{"cmd", "find"}, {"path", path}}); };
        bool welcomed = false;
        bool atMainMenu = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!atMainMenu && std::chrono::steady_clock::now() < deadline) {
            const bool welcome = Active(find("Canvas/demoWelcome"));
            atMainMenu = !welcome && Active(find("Canvas/mainMenu"));
            if (welcome && !welcomed) {
                client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Canvas/demoWelcome/Continue"}});
                welcomed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(atMainMenu) << "the main menu never showed";
        EXPECT_EQ(client.Request({{"cmd", "query"}, {"name", "scene"}})["active"], "Main");
        EXPECT_TRUE(E2E::Listens(port)) << "the local server of the play command";
        const Json started = {{"cmd", "query"}, {"name", "logCount"}, {"args", {{"text", "Started the embedded local server"}}}};
        EXPECT_EQ(client.Request(started), 1);
        const auto exitCode = client.Quit();
        ASSERT_TRUE(exitCode.has_value()) << "the game did not stop";
        EXPECT_EQ(*exitCode, 0);
    }
    fs::remove_all(home);
}

} // namespace
} // namespace Brindlecove::AppTests
