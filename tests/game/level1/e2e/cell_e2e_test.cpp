// SPDX-License-Identifier: MIT
// Two client processes and the server program solve the cell: power on both
// radios and dial the pair, knock both rhythms, watch the second cutscene, and
// the door opens for both once both are back from it. The solution comes from
// content/level1/puzzles.json, as the scene's does.
#include "tests/e2e/process.hpp"
#include "tests/game/level1/headline/level1_solution.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <thread>
#include <memory>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

class CellEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreePort();
        server = StartDevelopmentGameServer(BC_SERVER_PROGRAM, port);
        ASSERT_TRUE(Listens(port));
        // The cutscene is a save point: each client writes its own preferences file.
        home = std::filesystem::temp_directory_path() / ("bc_cell_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        auto preferences = [&](const char* who) {
            return std::map<std::string, std::string>{{"BRINDLECOVE_PREFERENCES", (home / who).string() + ".json"}};
        };
        ally = std::make_unique<DriverClient>(BC_CELL_CLIENT, std::vector<std::string>{}, preferences("Ally"));
        oldDog = std::make_unique<DriverClient>(BC_CELL_CLIENT, std::vector<std::string>{}, preferences("OldDog"));
    }
    void TearDown() override
    {
        ally.reset();
        oldDog.reset();
        server.reset();
        std::filesystem::remove_all(home);
    }

    void Enter(DriverClient& client, const char* detective, bool create)
    {
        client.Action("enterGame", {{"endpoint", "ws://127.0.0.1:" + std::to_string(port)},
                                    {"roomId", "CELLE2E"},
                                    {"detective", detective},
                                    {"create", create}});
        const auto entered = client.Until("entered", [](const Json& j) { return j.at("done").get<bool>(); });
        ASSERT_EQ(entered.at("error"), "") << detective;
    }
    static void Click(DriverClient& client, const std::string& path)
    {
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", path}});
    }
    static void Advance(DriverClient& client, double seconds)
    {
        client.Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", 0.01}});
    }
    static Json Cell(DriverClient& client) { return client.Query("cell"); }
    // Lets game time pass (0.1 s at a time, 60 s at most) until the cell shows pred.
    static Json AdvanceUntil(DriverClient& client, const std::function<bool(const Json&)>& pred)
    {
        Json cell = Cell(client);
        for (int i = 0; i < 600 && !pred(cell); ++i) {
            Advance(client, 0.1);
            cell = Cell(client);
        }
        EXPECT_TRUE(pred(cell)) << cell.dump();
        return cell;
    }
    // Presses up or down as often as it takes, the short way round the dial.
    static void Dial(DriverClient& client, int from, int to, int min, int max)
    {
        const auto dial = Level1Solution::ShortestDial(from, to, min, max);
        const std::string button = dial.up ? "Cell/Views/WindowView/WalkieTalkie/Up" : "Cell/Views/WindowView/WalkieTalkie/Down";
        for (int i = 0; i < dial.presses; ++i) {
            Click(client, button);
            Advance(client, 0.05);
        }
    }
    static bool DoorwayOpen(DriverClient& client)
    {
        return client.Request({{"cmd", "find"}, {"path", "Cell/Views/DoorView/Door/Open"}}).at("activeSelf").get<bool>();
    }
    // Each client has its own clock: game time passes for whoever is not there yet.
    void BothUntil(const char* query, const std::function<bool(const Json&)>& pred)
    {
        for (int i = 0; i < 600; ++i) {
            bool all = true;
            for (auto* client : {ally.get(), oldDog.get()})
                if (!pred(client->Query(query))) {
                    all = false;
                    Advance(*client, 0.1);
                }
            if (all) return;
        }
        ADD_FAILURE() << query << " never matched for both";
    }
    // Watches the cutscene to its end as a player would, taking the arrow on
    // if it shows, until it is gone from this client.
    static void WatchCutscene(DriverClient& client)
    {
        for (int i = 0; i < 600; ++i) {
            const Json cutscene = client.Query("cutscene");
            if (cutscene.is_null()) return;
            if (cutscene.value("arrow", false)) Click(client, "Arrow");
            Advance(client, 0.1);
        }
        ADD_FAILURE() << "the cutscene never ended";
    }
    static void Knock(DriverClient& client, const std::vector<int>& intervals)
    {
        Click(client, "Cell/Views/DoorView/Door/Leaf");
        for (int interval : intervals) {
            Advance(client, interval / 1000.0);
            Click(client, "Cell/Views/DoorView/Door/Leaf");
        }
    }

    int port = 0;
    std::filesystem::path home;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> ally, oldDog;
};

TEST_F(CellEndToEnd, BothDetectivesDialThePairKnockTheirRhythmsAndTheDoorOpens)
{
    const Json data = Level1Solution::LoadPuzzles(BC_SOURCE_DIR);
    const Json& radios = data.at("walkieTalkie");
    const Json& door = data.at("doorKnock");

    Enter(*ally, "Ally", true);
    Enter(*oldDog, "OldDog", false);
    for (auto* client : {ally.get(), oldDog.get()}) {
        // Revealed once both have reported the level; the cover fades on game time.
        AdvanceUntil(*client, [](const Json& j) { return j.value("scene", "") == "Level1" && j.value("visible", false); });
    }

    // The radios sit on the window wall, one turn to the right of the door.
    for (auto* client : {ally.get(), oldDog.get()}) {
        Click(*client, "Hud/Right");
        Advance(*client, 0.5);
        Click(*client, "Cell/Views/WindowView/WalkieTalkie/Power");
        EXPECT_TRUE(Cell(*client).at("powerOn").get<bool>());
    }
    const int min = radios.at("min"), max = radios.at("max");
    Dial(*ally, radios.at("start1"), radios.at("target1"), min, max);
    Dial(*oldDog, radios.at("start2"), radios.at("target2"), min, max);
    for (auto* client : {ally.get(), oldDog.get()}) {
        const auto cell = AdvanceUntil(*client, [](const Json& j) { return j.value("radioSolved", false); });
        EXPECT_EQ(cell.at("numbers"), Json::array({radios.at("target1"), radios.at("target2")}));
    }

    // Back to the door; each knocks their own rhythm.
    for (auto* client : {ally.get(), oldDog.get()}) {
        Click(*client, "Hud/Left");
        Advance(*client, 0.5);
    }
    Knock(*ally, Level1Solution::KnockIntervals(door, "Ally"));
    Knock(*oldDog, Level1Solution::KnockIntervals(door, "OldDog"));
    for (auto* client : {ally.get(), oldDog.get()}) {
        const auto cell = AdvanceUntil(*client, [](const Json& j) { return j.value("doorOpen", false); });
        EXPECT_TRUE(cell.at("solved1").get<bool>());
        EXPECT_TRUE(cell.at("solved2").get<bool>());
    }

    // Both eyes lit: the second cutscene on top of the level, shown once both are in it.
    BothUntil("cutscene", [](const Json& c) { return c.is_object() && c.at("scene") == "Cutscene2" && c.at("visible").get<bool>(); });
    for (auto* client : {ally.get(), oldDog.get()}) {
        EXPECT_EQ(Cell(*client).at("playedCutscene"), "Cutscene2");
        EXPECT_FALSE(DoorwayOpen(*client)) << "the door opens after the cutscene, not under it";
    }
    // Ally is back first: her cell stays covered and its door shut while
    // OldDog is still watching.
    WatchCutscene(*ally);
    Advance(*ally, 3.0);
    EXPECT_FALSE(Cell(*ally).at("visible").get<bool>());
    EXPECT_FALSE(DoorwayOpen(*ally)) << "the door opened before the partner was back";
    WatchCutscene(*oldDog);
    BothUntil("cell", [](const Json& j) { return j.value("visible", false) && j.value("playedCutscene", "x").empty(); });
    for (auto* client : {ally.get(), oldDog.get()}) {
        for (int i = 0; i < 50 && !DoorwayOpen(*client); ++i) Advance(*client, 0.1);
        EXPECT_TRUE(DoorwayOpen(*client)) << "the door opens once both are back";
    }
}

} // namespace
} // namespace Brindlecove::E2E
