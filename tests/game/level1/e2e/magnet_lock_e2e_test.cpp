// SPDX-License-Identifier: MIT
// The magnet lock end to end: the server program and two client programs
// start from the "Level 2" save point (Cutscene2, then the main room). Ally
// drives the crane from her desk with the keys while OldDog's client runs
// the hall; the crane carries its ball to the finish, then three cans to the
// bin, which earns RECYCLING on both devices. OldDog drags the plug into a
// socket and switches it with the keys as the maze needs; Ally's ball rolls
// onto the button, and both doors show the magnet lock open. Only clicks,
// drags, keys and game time; queries observe. The ball's part of the crane
// comes from the shipped run and the maze's solution from
// content/level1/puzzles.json, as the scenes' do. The cans are steered by
// sight, as OldDog would talk Ally there: the hall has run for a while when
// steering starts, so where its loads lie is read, not assumed.
#include "tests/e2e/process.hpp"
#include "tests/game/level1/headline/level1_solution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <memory>
#include <thread>
#include <utility>
#include <unistd.h>

#include "game/level1/magnet_crane/crane_rig.hpp"
#include "game/level1/magnet_crane/crane_scenario.hpp"

namespace Brindlecove::E2E {
namespace {

using Level1::Magnet::CraneCue;
using Level1::Magnet::Direction;

constexpr double kStep = 0.02; // one physics step

class MagnetLockEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreePort();
        server = StartDevelopmentGameServer(BC_SERVER_PROGRAM, port);
        ASSERT_TRUE(Listens(port));
        home = std::filesystem::temp_directory_path() / ("bc_magnet_lock_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        auto preferences = [&](const char* who) {
            return std::map<std::string, std::string>{{"BRINDLECOVE_PREFERENCES", (home / who).string() + ".json"}};
        };
        ally = std::make_unique<DriverClient>(BC_CELL_CLIENT, Device("Ally"), preferences("Ally"));
        oldDog = std::make_unique<DriverClient>(BC_CELL_CLIENT, Device("OldDog"), preferences("OldDog"));
    }
    void TearDown() override
    {
        ally.reset();
        oldDog.reset();
        server.reset();
        std::filesystem::remove_all(home);
    }

    // Each device keeps its achievements in the test's folder.
    [[nodiscard]] std::vector<std::string> Device(const char* who) const
    {
        return {"--achievements", Achievements(who).string()};
    }
    [[nodiscard]] std::filesystem::path Achievements(const char* who) const { return home / who / "achievements.cfg"; }
    static std::string ReadAll(const std::filesystem::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    void Enter(DriverClient& client, const char* detective, bool create)
    {
        client.Action("enterGame", {{"endpoint", "ws://127.0.0.1:" + std::to_string(port)},
                                    {"roomId", "MAGNETE2E"},
                                    {"detective", detective},
                                    {"create", create},
                                    {"level", "Cutscene2"}});
        const auto entered = client.Until("entered", [](const Json& j) { return j.at("done").get<bool>(); });
        ASSERT_EQ(entered.at("error"), "") << detective;
    }
    static void Click(DriverClient& client, const std::string& path)
    {
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", path}});
    }
    static void Key(DriverClient& client, const std::string& key, const char* phase = "press")
    {
        client.Request({{"cmd", "key"}, {"key", key}, {"phase", phase}});
    }
    static void Advance(DriverClient& client, double seconds, double step = 0.01)
    {
        client.Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", step}});
    }
    static Json Level(DriverClient& client) { return client.Query("level1"); }
    static bool Shown(DriverClient& client, const std::string& path)
    {
        return client.Request({{"cmd", "find"}, {"path", path}}).at("activeInHierarchy").get<bool>();
    }
    // Game time passes for whoever is not there yet, 0.1 s at a time.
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
    // Polls without game time passing (the network runs in real time) until
    // the query shows pred: the next physics step sees what the room said.
    static Json Until(DriverClient& client, const char* query, const std::function<bool(const Json&)>& pred)
    {
        Json value = client.Query(query);
        for (int i = 0; i < 5000 && !pred(value); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            value = client.Query(query);
        }
        EXPECT_TRUE(pred(value)) << query << ": " << value.dump();
        return value;
    }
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
    static const char* KeyOf(Direction d)
    {
        switch (d) {
        case Direction::Left: return "leftArrow";
        case Direction::Right: return "rightArrow";
        case Direction::Down: return "downArrow";
        case Direction::Up: return "upArrow";
        default: return nullptr;
        }
    }
    static Json VectorOf(Direction d)
    {
        const int x = d == Direction::Left ? -1 : d == Direction::Right ? 1 : 0;
        const int y = d == Direction::Down ? -1 : d == Direction::Up ? 1 : 0;
        return Json::array({x, y});
    }
    [[nodiscard]] Json Crane() { return Level(*oldDog).at("crane"); }
    // Ally holds one arrow key for `steps` of OldDog's physics steps, then
    // lets go; the hook rests a quarter second, as the shipped run does.
    // Each change reaches OldDog's hall before his next step.
    void Drive(Direction d, int steps)
    {
        const char* key = KeyOf(d);
        const Json direction = VectorOf(d);
        Key(*ally, key, "down");
        Until(*oldDog, "level1", [&](const Json& l) { return l.at("crane").at("direction") == direction; });
        Advance(*oldDog, steps * kStep, kStep);
        Key(*ally, key, "up");
        Until(*oldDog, "level1", [](const Json& l) { return l.at("crane").at("direction") == Json::array({0, 0}); });
        Advance(*oldDog, 12 * kStep, kStep);
    }
    // Drives the hook along one axis to `target` (world units), correcting
    // by what the hall shows after each move: 0.04 units a step.
    void HookTo(int axis, double target)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const double at = Crane().at("hook").at(axis).get<double>();
            const int steps = static_cast<int>(std::lround(std::fabs(target - at) / 0.04));
            if (steps == 0) return;
            const bool more = target > at;
            Drive(axis == 0 ? (more ? Direction::Right : Direction::Left) : (more ? Direction::Up : Direction::Down), steps);
        }
    }

    // Turns a player's walls with the hud's right arrow until `view` shows.
    static void TurnTo(DriverClient& client, const std::string& view)
    {
        for (int i = 0; i < 5 && !Shown(client, view); ++i) {
            Click(client, "Hud/Right");
            Advance(client, 0.7);
        }
        ASSERT_TRUE(Shown(client, view)) << view;
    }

    int port = 0;
    std::filesystem::path home;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> ally, oldDog;
};

TEST_F(MagnetLockEndToEnd, TheCraneDeliversTheBallThePlugSteersTheMazeAndTheMagnetLockOpens)
{
    const Json data = Level1Solution::LoadPuzzles(BC_SOURCE_DIR);
    Enter(*ally, "Ally", true);
    Enter(*oldDog, "OldDog", false);
    // The save point's cutscene, then the level in the main room.
    BothUntil("cutscene", [](const Json& c) { return c.is_object() && c.at("scene") == "Cutscene2" && c.at("visible").get<bool>(); });
    WatchCutscene(*ally);
    WatchCutscene(*oldDog);
    BothUntil("level1", [](const Json& l) { return l.value("active", false) && l.value("visible", false); });
    for (auto* client : {ally.get(), oldDog.get()}) {
        EXPECT_TRUE(Shown(*client, "MainRoom/Views/EscapeWall")) << "the main room opens at the final door";
        EXPECT_EQ(Level(*client).at("finalDoorLocks"), Json::array({false, false, false}));
    }
    // The water platforms free the plug (their finish stands in for them).
    for (auto* client : {ally.get(), oldDog.get()}) EXPECT_TRUE(client->Action("finishWaterPlatforms").get<bool>());
    Until(*oldDog, "level1", [](const Json& l) { return l.value("mazePlugFree", false); });

    // Ally at her desk drives; OldDog's client runs the hall. Each change
    // waits for OldDog's client to have it before his next physics step.
    TurnTo(*ally, "MainRoom/Views/MagnetWall");
    EXPECT_FALSE(Level(*ally).at("mazeBallInPlay").get<bool>()) << "the maze waits for the crane's ball";
    int step = 0;
    bool magnetOn = false;
    const char* held = nullptr;
    bool ballFinished = false;
    // The shipped run's ball part: up to the first move left after the ball
    // reached the chute, where its cans begin.
    for (const CraneCue& cue : Level1::Magnet::ShippedCraneRun()) {
        if (ballFinished && cue.direction == Direction::Left) break;
        Advance(*oldDog, (cue.step - step) * kStep, kStep);
        step = cue.step;
        const char* key = KeyOf(cue.direction);
        if (held != nullptr && held != key) Key(*ally, held, "up");
        if (key != nullptr && key != held) Key(*ally, key, "down");
        held = key;
        if (cue.magnet && *cue.magnet != magnetOn) {
            Key(*ally, "space");
            magnetOn = *cue.magnet;
        }
        const Json direction = VectorOf(cue.direction);
        const Json level = Until(*oldDog, "level1", [&](const Json& l) {
            const Json& crane = l.at("crane");
            return crane.at("direction") == direction && crane.at("magnetOn").get<bool>() == magnetOn;
        });
        ballFinished = level.at("crane").at("ballFinished").get<bool>();
    }
    ASSERT_TRUE(ballFinished) << "the ball reached the chute";
    ASSERT_EQ(held, nullptr);
    Until(*oldDog, "level1", [](const Json& l) { return l.at("crane").at("solved").get<bool>(); });
    Until(*ally, "level1", [](const Json& l) { return l.value("mazeBallInPlay", false); });

    // Three cans into the bin, the magnet on all along: over the nearest can
    // high enough to clear the shelf and the bin's wall, down onto it, up,
    // over the bin and down until the bin takes it.
    const Level1::Magnet::CraneLayout layout;
    const Json bin = Crane().at("bin");
    const double originX = bin.at(0).get<double>() - layout.recycle.at.x;
    const double originY = bin.at(1).get<double>() - layout.recycle.at.y;
    const double carryY = originY;                       // the hall's middle: a held can's foot 0.6 below
    const double floorY = originY + layout.bottomRight.y;  // the hook's lowest
    const double binFloorY = originY - 2.2;               // a held can well inside the bin's sensor
    const std::size_t cansAtStart = Crane().at("cans").size();
    int recycled = 0;
    for (int attempt = 0; attempt < 6 && recycled < 3; ++attempt) {
        SCOPED_TRACE("can attempt " + std::to_string(attempt));
        HookTo(1, carryY);
        const Json cans = Crane().at("cans");
        ASSERT_FALSE(cans.empty());
        const double hookX = Crane().at("hook").at(0).get<double>();
        Json nearest = cans.front();
        for (const Json& can : cans)
            if (std::fabs(can.at(0).get<double>() - hookX) < std::fabs(nearest.at(0).get<double>() - hookX)) nearest = can;
        HookTo(0, nearest.at(0).get<double>());
        HookTo(1, floorY);
        if (Crane().at("held").get<int>() == 0) continue;
        HookTo(1, carryY);
        HookTo(0, originX + layout.recycle.at.x);
        HookTo(1, binFloorY);
        recycled = static_cast<int>(cansAtStart - Crane().at("cans").size());
    }
    HookTo(1, carryY);
    EXPECT_GE(recycled, 3) << Crane().dump();
    // RECYCLING on each device: the hall's on OldDog's, the desk's on Ally's.
    for (const char* who : {"Ally", "OldDog"}) {
        DriverClient& client = std::string(who) == "Ally" ? *ally : *oldDog;
        for (int i = 0; i < 50 && ReadAll(Achievements(who)).find("RECYCLING=100") == std::string::npos; ++i)
            Advance(client, 0.1);
        EXPECT_NE(ReadAll(Achievements(who)).find("RECYCLING=100"), std::string::npos) << who << ": " << ReadAll(Achievements(who));
    }

    // Ally opens the maze's close-up; OldDog goes to his plug and sockets.
    Click(*ally, "MainRoom/Views/MagnetWall/MazeBoard");
    Advance(*ally, 0.5);
    ASSERT_TRUE(Shown(*ally, "MainRoom/Views/MagnetWall/MagnetMazeZoom"));
    TurnTo(*oldDog, "MainRoom/Views/DoorsWall");
    // One key, one thing: over the maze's close-up Ally's arrows still work
    // the desk behind it (the wall is shown) and never the maze's side.
    const std::string sideBefore = Level(*ally).at("mazeSide").get<std::string>();
    for (const auto& [key, direction] : {std::pair{"leftArrow", Json::array({-1, 0})}, {"rightArrow", Json::array({1, 0})}}) {
        Key(*ally, key, "down");
        Until(*oldDog, "level1", [&](const Json& l) { return l.at("crane").at("direction") == direction; });
        Advance(*ally, 0.2);
        Key(*ally, key, "up");
        Until(*oldDog, "level1", [](const Json& l) { return l.at("crane").at("direction") == Json::array({0, 0}); });
        EXPECT_EQ(Level(*ally).at("mazeSide"), sideBefore) << key;
        EXPECT_EQ(Level(*oldDog).value("mazePluggedSide", -1), 0) << key;
    }
    const auto& solution = data.at("magnetMaze").at("solution");
    bool first = true;
    for (const auto& sideJson : solution) {
        const std::string side = sideJson.get<std::string>();
        SCOPED_TRACE(side);
        if (first) {
            // The first by hand: the plug dragged onto its socket's seat.
            const std::string socket = side == "Left" ? "Socket1" : "Socket2";
            oldDog->Request({{"cmd", "pointer"}, {"kind", "drag"}, {"path", "MainRoom/Views/DoorsWall/Plug"},
                             {"to", "MainRoom/Views/DoorsWall/Sockets/" + socket + "/Seat"}, {"steps", 20}});
            first = false;
        } else {
            Key(*oldDog, side == "Left" ? "leftArrow" : "rightArrow");
        }
        Advance(*oldDog, 0.1);
        const int pluggedSide = side == "Left" ? 1 : 2;
        Until(*oldDog, "level1", [&](const Json& l) { return l.value("mazePluggedSide", 0) == pluggedSide; });
        // OldDog's arrows at his doors wall switch the plug and leave the crane still.
        EXPECT_EQ(Crane().at("direction"), Json::array({0, 0}));
        EXPECT_EQ(Level(*ally).at("craneDesk").at("direction"), 0);
        Until(*ally, "level1", [&](const Json& l) { return l.value("mazeSide", "") == side; });
        // Ally watches the ball drop to the next floor and come to rest.
        const double from = Level(*ally).at("mazeBall").at(1).get<double>();
        double last = from;
        int still = 0;
        for (int i = 0; i < 200 && still < 5; ++i) {
            Advance(*ally, 0.1, kStep);
            const double y = Level(*ally).at("mazeBall").at(1).get<double>();
            still = y < from - 1.0 && std::fabs(y - last) < 1e-3 ? still + 1 : 0;
            last = y;
        }
        EXPECT_LT(last, from - 1.0) << "the ball dropped a floor";
    }
    const Json maze = Until(*ally, "level1", [](const Json& l) { return l.value("mazeSolved", false); });
    EXPECT_TRUE(maze.at("mazeBallFinished").get<bool>());

    // Both see the magnet lock open and one light lit over the door.
    for (auto* client : {ally.get(), oldDog.get()}) {
        if (client == ally.get()) {
            Click(*ally, "MainRoom/Views/MagnetWall/MagnetMazeZoom/Back");
            Advance(*ally, 0.5);
        }
        for (int i = 0; i < 5 && !Shown(*client, "MainRoom/Views/EscapeWall"); ++i) {
            Click(*client, "Hud/Left");
            Advance(*client, 0.7);
        }
        const Json level = Until(*client, "level1", [](const Json& l) { return l.at("finalDoorLocks").at(1).get<bool>(); });
        EXPECT_EQ(level.at("finalDoorLocks"), Json::array({false, true, false}));
        Advance(*client, 1.0);
        EXPECT_TRUE(Shown(*client, "MainRoom/Views/EscapeWall/FinalDoor/Lock2/Open"));
        EXPECT_TRUE(Shown(*client, "MainRoom/Views/EscapeWall/DoorLights/Light1/Lit"));
    }
}

} // namespace
} // namespace Brindlecove::E2E
