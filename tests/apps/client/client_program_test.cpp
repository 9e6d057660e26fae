// SPDX-License-Identifier: MIT
#include "tests/apps/support/client_process.hpp"
#include "tests/e2e/process.hpp"

#include "engine/render/image.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <unordered_map>

namespace Brindlecove::AppTests {
namespace {

namespace fs = std::filesystem;

// Preferences, display and sound settings of a run of its own, so a test
// neither reads nor changes the machine's.
class ClientProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        home = fs::temp_directory_path() / ("brindlecove-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
    }
    void TearDown() override { fs::remove_all(home); }

    // Nothing listens on the matchmaker port: the menu never needs it here.
    std::vector<std::string> Arguments(std::vector<std::string> extra) const
    {
        std::vector<std::string> arguments{"--test-driver", "--no-embedded-server", "-matchmakerEndpoints",
                                           "ws://127.0.0.1:" + std::to_string(E2E::FreePort())};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }
    std::map<std::string, std::string> Environment(std::map<std::string, std::string> extra = {}) const
    {
        extra["XDG_CONFIG_HOME"] = home.string();
        extra["HOME"] = home.string();
        return extra;
    }

    static bool Active(const Json& object) { return object.value("activeInHierarchy", false); }

    // The main menu, past the welcome screen a first run on a device shows
    // over it (clicked once: a second click would land on whatever the next
    // screen puts there).
    static void ReachMainMenu(DrivenClient& client)
    {
        const auto find = [&](const char* path) { return client.Request({{"cmd", "find"}, {"path", path}}); };
        bool welcomed = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            const bool welcome = Active(find("Canvas/demoWelcome"));
            if (!welcome && Active(find("Canvas/mainMenu")))
                return;
            if (welcome && !welcomed) {
                client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Canvas/demoWelcome/Continue"}});
                welcomed = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        FAIL() << "the main menu never showed";
    }

    fs::path home;
};

struct Picture {
    int width = 0;
    int height = 0;
    std::size_t distinctColours = 0;
    double commonestShare = 1.0; // of all pixels, the most frequent colour's
};

Picture Describe(const Render::Image& image)
{
    std::unordered_map<std::uint32_t, std::size_t> counts;
    for (int y = 0; y < image.size.height; ++y)
        for (int x = 0; x < image.size.width; ++x) {
            const std::uint8_t* p = image.Pixel(x, y);
            ++counts[(std::uint32_t(p[0]) << 16) | (std::uint32_t(p[1]) << 8) | p[2]];
        }
    std::size_t commonest = 0;
    for (const auto& [colour, count] : counts)
        commonest = std::max(commonest, count);
    const double pixels = static_cast<double>(image.size.width) * image.size.height;
    return {image.size.width, image.size.height, counts.size(), pixels > 0 ? commonest / pixels : 1.0};
}

TEST_F(ClientProgram, WindowedMainMenuDrawsTakesClicksAndQuitsFromItsQuitButton)
{
    if (std::string(BC_XVFB_PROGRAM).empty())
        GTEST_SKIP() << "no Xvfb on this machine";
    VirtualDisplay display(BC_XVFB_PROGRAM);
    DrivenClient client(BC_CLIENT_PROGRAM, Arguments({}), Environment({{"DISPLAY", display.Name()}}));
    ReachMainMenu(client);

    const fs::path shot = home / "main_menu.png";
    client.Request({{"cmd", "screenshot"}, {"path", shot.string()}});
    const auto image = Render::LoadImageFile(shot);
    ASSERT_TRUE(image.has_value()) << "no readable screenshot at " << shot;
    const Picture picture = Describe(*image);
    // The backdrop, the portraits and the texts: a blank or one-colour frame
    // (a renderer that drew nothing, a read of a presented buffer) fails here.
    EXPECT_GT(picture.width, 0);
    EXPECT_GT(picture.distinctColours, 64u);
    EXPECT_LT(picture.commonestShare, 0.5);
    RecordProperty("VmHWM_kB", std::to_string(PeakResidentKb(client.Pid()).value_or(-1)));

    // A click on a button's place on screen goes through the window's
    // camera mapping to the button; Escape is the options' back button.
    client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Canvas/mainMenu/Options"}});
    client.WaitForObject("Canvas/options", Active);
    client.Request({{"cmd", "key"}, {"key", "Escape"}, {"phase", "press"}});
    client.WaitForObject("Canvas/mainMenu", Active);

    client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Canvas/mainMenu/Quit"}});
    const auto exitCode = client.Quit();
    ASSERT_TRUE(exitCode.has_value()) << "the program did not stop";
    EXPECT_EQ(*exitCode, 0);
}

TEST_F(ClientProgram, StoryScenesLoadAndALevelWithoutABuilderReturnsToTheMainMenu)
{
    DrivenClient client(BC_CLIENT_PROGRAM, Arguments({"--headless"}), Environment());
    ReachMainMenu(client);
    const auto activeScene = [&] { return client.Request({{"cmd", "query"}, {"name", "scene"}})["active"]; };
    const auto waitForScene = [&](const std::string& name) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (activeScene() != name && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return activeScene();
    };

    const auto exists = [&](const char* path) {
        try {
            return client.Request({{"cmd", "find"}, {"path", path}}).contains("name");
        } catch (const std::runtime_error&) {
            return false;
        }
    };
    // The level music and the voices come with the first game scene, not with the menu.
    EXPECT_FALSE(exists("LevelMusic"));
    EXPECT_FALSE(exists("OneLiner"));
    for (const char* level : {"Cutscene1Intro", "Level1", "Cutscene3"}) {
        client.Request({{"cmd", "action"}, {"name", "moveToLevel"}, {"args", {{"level", level}}}});
        EXPECT_EQ(waitForScene(level), level);
    }
    EXPECT_TRUE(exists("LevelMusic"));
    EXPECT_TRUE(exists("OneLiner"));
    const Json error = {{"name", "logCount"}, {"args", {{"text", "Level is not part of this build"}}}};
    EXPECT_EQ(client.Request({{"cmd", "query"}, {"name", "logCount"}, {"args", error["args"]}}), 0);

    client.Request({{"cmd", "action"}, {"name", "moveToLevel"}, {"args", {{"level", "Level2"}}}});
    EXPECT_EQ(waitForScene("Main"), "Main");
    EXPECT_EQ(client.Request({{"cmd", "query"}, {"name", "logCount"}, {"args", error["args"]}}), 1);
    const Json levels = client.Request({{"cmd", "query"}, {"name", "levels"}});
    ASSERT_GE(levels.size(), 2u);
    EXPECT_EQ(levels[levels.size() - 2], "Level2");
    EXPECT_EQ(levels.back(), "MainMenu");

    const auto exitCode = client.Quit();
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

// On a machine without a sound card the sound libraries' own complaints
// must not reach the terminal; our one warning says it. On a machine with a
// card the run is quiet anyway and the check still holds.
TEST_F(ClientProgram, TheTerminalShowsNoLinesOfTheSoundLibraries)
{
    const std::string command = "HOME='" + home.string() + "' XDG_CONFIG_HOME='" + home.string() + "' '" +
                                BC_CLIENT_PROGRAM + "' --headless --frames 3 --no-embedded-server 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[4096];
    while (const std::size_t read = std::fread(chunk, 1, sizeof chunk, pipe))
        output.append(chunk, read);
    EXPECT_EQ(::pclose(pipe), 0) << output;
    EXPECT_NE(output.find("Client stopping"), std::string::npos) << output;
    EXPECT_EQ(output.find("ALSA lib"), std::string::npos) << output;
    EXPECT_EQ(output.find("AL lib:"), std::string::npos) << output;
}

} // namespace
} // namespace Brindlecove::AppTests
