// SPDX-License-Identifier: MIT
// Two client programs and the server program: Ally's arrow keys at her crane
// desk move the hook in OldDog's hall, space switches the magnet on both.
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

// Plays the crane across real processes: a server on a free port and two clients that take
// commands and report their state as JSON. Input goes into one client and its effect is read from
// the other, so those checks cover the whole way through the server. Each client is advanced on
// its own, and AdvanceUntil keeps doing so until the awaited state shows. One client has to create
// the room before the other can enter it.
class CraneEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreePort();
        server = StartDevelopmentGameServer(BC_SERVER_PROGRAM, port);
        ASSERT_TRUE(Listens(port));
        // The process id keeps test runs side by side out of each other's folder. Each client gets
        // its own preferences file in it, so the two do not share settings.
        home = std::filesystem::temp_directory_path() / ("bc_crane_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        auto preferences = [&](const char* who) {
            return std::map<std::string, std::string>{{"BRINDLECOVE_PREFERENCES", (home / who).string() + ".json"}};
        };
        ally = std::make_unique<DriverClient>(BC_CRANE_CLIENT, std::vector<std::string>{}, preferences("Ally"));
        oldDog = std::make_unique<DriverClient>(BC_CRANE_CLIENT, std::vector<std::string>{}, preferences("OldDog"));
    }
    void TearDown() override
    {
        // The clients go before the server they are connected to, and the folder goes last, once
        // the programs that were given files in it are closed.
        ally.reset();
        oldDog.reset();
        server.reset();
        std::filesystem::remove_all(home);
    }

    void Enter(DriverClient& client, const char* detective, bool create)
    {
        client.Action("enterGame", {{"endpoint", "ws://127.0.0.1:" + std::to_string(port)},
                                    {"roomId", "CRANEE2E"},
                                    {"detective", detective},
                                    {"create", create}});
        const auto entered = client.Until("entered", [](const Json& j) { return j.at("done").get<bool>(); });
        ASSERT_EQ(entered.at("error"), "") << detective;
    }
    static void Advance(DriverClient& client, double seconds)
    {
        client.Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", 0.01}});
    }
    static void Key(DriverClient& client, const char* key, const char* phase)
    {
        client.Request({{"cmd", "key"}, {"key", key}, {"phase", phase}});
    }
    // Lets game time pass (0.1 s at a time, 30 s at most) until the level shows pred.
    static Json AdvanceUntil(DriverClient& client, const std::function<bool(const Json&)>& pred)
    {
        Json level = client.Query("level1");
        // The state is asked for before any time passes, so a condition that holds already costs
        // none. On a timeout the last state is printed and still returned.
        for (int i = 0; i < 300 && !pred(level); ++i) {
            Advance(client, 0.1);
            level = client.Query("level1");
        }
        EXPECT_TRUE(pred(level)) << level.dump();
        return level;
    }
    static float HookX(const Json& level) { return level.at("crane").at("hook").at(0).get<float>(); }

    int port = 0;
    std::filesystem::path home;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> ally, oldDog;
};

TEST_F(CraneEndToEnd, AllysKeysDriveTheHookInOldDogsHallAndSpaceSwitchesTheMagnet)
{
    Enter(*ally, "Ally", true);
    Enter(*oldDog, "OldDog", false);
    for (auto* client : {ally.get(), oldDog.get()})
        AdvanceUntil(*client, [](const Json& j) { return j.value("visible", false); });
    // Ally's desk stands on her magnet wall, one turn right of the final door.
    ally->Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Hud/Right"}});
    Advance(*ally, 0.5);
    const Json before = AdvanceUntil(*oldDog, [](const Json& j) { return j.contains("crane"); });
    ASSERT_FALSE(ally->Query("level1").contains("crane")) << "the hall is OldDog's alone";

    Key(*ally, "rightArrow", "down");
    Advance(*ally, 0.1);
    EXPECT_EQ(ally->Query("level1").at("craneDesk").at("direction"), 2) << "right";
    AdvanceUntil(*oldDog, [](const Json& j) { return j.at("crane").at("direction") == Json::array({1.0, 0.0}); });
    // Measured only after the direction has reached this hall, so the delay on the way does not
    // count towards the distance.
    const float started = HookX(oldDog->Query("level1"));
    Advance(*oldDog, 1.0);
    EXPECT_NEAR(HookX(oldDog->Query("level1")) - started, 2.0f, 0.3f) << "2 units per second";
    Key(*ally, "rightArrow", "up");
    Advance(*ally, 0.1);
    AdvanceUntil(*oldDog, [](const Json& j) { return j.at("crane").at("direction") == Json::array({0.0, 0.0}); });
    EXPECT_GT(HookX(oldDog->Query("level1")), HookX(before) + 1.5f);

    Key(*ally, "space", "press");
    Advance(*ally, 0.1);
    AdvanceUntil(*oldDog, [](const Json& j) { return j.at("crane").at("magnetOn").get<bool>(); });
    // The desk has to show the room's magnet as well. The default in value() lets the wait go on
    // while the key is absent.
    AdvanceUntil(*ally, [](const Json& j) { return j.at("craneDesk").value("magnetOn", false); });
}

} // namespace
} // namespace Brindlecove::E2E
