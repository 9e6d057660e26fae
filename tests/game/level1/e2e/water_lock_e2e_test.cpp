// SPDX-License-Identifier: MIT
// The water lock end to end: the server program and two client programs
// start from the "Level 2" save point (Cutscene2, then the main room). Both
// turn their valve wheels in their bands by dragging the real wheel, open
// their safes with the combinations of the data, turn their valve props to
// the network's recorded solution, set the platforms to the data's answer by
// their sliders and dials, and see the water lock open over the final door;
// Ally walks back to her cell and the tap runs. Only clicks, drags, keys and
// game time; queries observe. Every answer comes from content/level1 (the
// combinations and the platforms' answer from puzzles.json, the valves' turns
// from water_network.json), as the scenes' and the hints' do.
#include "tests/e2e/process.hpp"
#include "tests/game/level1/headline/level1_solution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

constexpr double kStep = 0.02; // one physics step
constexpr double kDegToRad = 0.017453292519943295;
const std::string kWall = "MainRoom/Views/WaterWall";

struct Point {
    double x = 0, y = 0;
};
Point Polar(Point centre, double radius, double degrees)
{
    return {centre.x + radius * std::cos(degrees * kDegToRad), centre.y + radius * std::sin(degrees * kDegToRad)};
}
double Wrap(double degrees)
{
    double w = std::fmod(degrees + 180.0, 360.0);
    if (w < 0) w += 360.0;
    return w - 180.0;
}

class WaterLockEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreePort();
        server = StartDevelopmentGameServer(BC_SERVER_PROGRAM, port);
        ASSERT_TRUE(Listens(port));
        home = std::filesystem::temp_directory_path() / ("bc_water_lock_e2e_" + std::to_string(::getpid()));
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
                                    {"roomId", "WATERE2E"},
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
    // Screen points are world units in this client.
    static void Drag(DriverClient& client, Point from, Point to, int steps = 6)
    {
        client.Request({{"cmd", "pointer"}, {"kind", "drag"}, {"from", {from.x, from.y}}, {"to", {to.x, to.y}}, {"steps", steps}});
    }
    static void Advance(DriverClient& client, double seconds, double step = 0.01)
    {
        client.Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", step}});
    }
    static Json Level(DriverClient& client) { return client.Query("level1"); }
    static Json Find(DriverClient& client, const std::string& path) { return client.Request({{"cmd", "find"}, {"path", path}}); }
    static Point At(DriverClient& client, const std::string& path)
    {
        const Json p = Find(client, path).at("position");
        return {p.at(0).get<double>(), p.at(1).get<double>()};
    }
    static bool Shown(DriverClient& client, const std::string& path)
    {
        return Find(client, path).at("activeInHierarchy").get<bool>();
    }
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
    // Game time passes for this client, 0.1 s at a time, until pred holds.
    static Json AdvanceUntil(DriverClient& client, const std::function<bool(const Json&)>& pred, int tenths = 300)
    {
        Json level = Level(client);
        for (int i = 0; i < tenths && !pred(level); ++i) {
            Advance(client, 0.1, kStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            level = Level(client);
        }
        EXPECT_TRUE(pred(level)) << level.dump();
        return level;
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
    static void TurnTo(DriverClient& client, const std::string& view, const char* way = "Hud/Right")
    {
        for (int i = 0; i < 5 && !Shown(client, view); ++i) {
            Click(client, way);
            Advance(client, 0.7);
        }
        ASSERT_TRUE(Shown(client, view)) << view;
    }
    static void Open(DriverClient& client, const std::string& onWall, const std::string& zoom)
    {
        Click(client, kWall + "/" + onWall);
        Advance(client, 0.5);
        ASSERT_TRUE(Shown(client, kWall + "/" + zoom)) << zoom;
    }
    static void Close(DriverClient& client, const std::string& zoom)
    {
        Click(client, kWall + "/" + zoom + "/Back");
        Advance(client, 0.5);
        EXPECT_FALSE(Shown(client, kWall + "/" + zoom)) << zoom;
    }

    // The wheel is taken by the grip on its rim once a physics step and
    // dragged on towards where a steady clockwise turn of `degreesPerStep`
    // would have it by now (a drag's first pointer step turns nothing, so
    // aiming at the turn's own course keeps its mean exact); the server's
    // pressure follows on the real clock.
    static bool TurnWheel(DriverClient& client, double degreesPerStep)
    {
        const std::string wheel = kWall + "/ValveZoom/Panel/Valve/Wheel";
        const Point centre = At(client, wheel);
        const Point first = At(client, wheel + "/Grip");
        double aim = std::atan2(first.y - centre.y, first.x - centre.x) / kDegToRad;
        for (int i = 0; i < 4000; ++i) {
            const Point grip = At(client, wheel + "/Grip");
            const double radius = std::hypot(grip.x - centre.x, grip.y - centre.y);
            const double angle = std::atan2(grip.y - centre.y, grip.x - centre.x) / kDegToRad;
            aim -= degreesPerStep;
            Drag(client, grip, Polar(centre, radius, angle + Wrap(aim - angle)), 4);
            Advance(client, kStep, kStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            if (i % 25 == 24 && Level(client).at("valveSolved").get<bool>()) return true;
        }
        return false;
    }

    // The safe's dial turned through each move's direction into the middle
    // of its zone, in drags of at most 40 degrees, from where the dial
    // really stands after each (a drag's first pointer step turns nothing).
    static void DialCombination(DriverClient& client, const Json& combination)
    {
        const std::string front = kWall + "/SafeZoom/Panel/Safe/Front";
        const Point centre = At(client, front + "/Dial");
        // The hours stand 2.05 of the dial's units out: its scale on screen.
        const double unit = (At(client, front + "/Hour3").x - centre.x) / 2.05;
        const double radius = 1.2 * unit;
        for (const auto& move : combination) {
            const std::string turn = move.at(0), zone = move.at(1);
            const double target = zone == "Top" ? 0 : zone == "Left" ? 90 : zone == "Bottom" ? 180 : 270;
            const double sense = turn == "Left" ? 1 : -1;
            for (int i = 0; i < 40; ++i) {
                const double angle = Find(client, front + "/Dial").at("rotation").get<double>();
                const double left = std::fmod((target - angle) * sense + 720.0, 360.0);
                if (left < 10.0 || left > 350.0) break;
                const double chunk = std::min(left, 40.0);
                Drag(client, Polar(centre, radius, 90 + angle), Polar(centre, radius, 90 + angle + sense * chunk));
                Advance(client, 0.05);
            }
        }
    }

    // A slider's knob pushed to its rail's lower end, then along its travel
    // to `fraction`; returns the world length of the whole travel.
    static double Slide(DriverClient& client, const std::string& rail, bool horizontal, double fraction)
    {
        const Point centre = At(client, rail);
        const Point knob = At(client, rail + "/Knob");
        Drag(client, knob, horizontal ? Point{knob.x - 10, knob.y} : Point{knob.x, knob.y - 10}, 20);
        Advance(client, 0.5);
        const Point end = At(client, rail + "/Knob");
        const double travel = 2 * (horizontal ? centre.x - end.x : centre.y - end.y);
        if (fraction > 0)
            Drag(client, end,
                 horizontal ? Point{end.x + travel * fraction, end.y} : Point{end.x, end.y + travel * fraction}, 20);
        Advance(client, 0.5);
        return travel;
    }

    int port = 0;
    std::filesystem::path home;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> ally, oldDog;
};

TEST_F(WaterLockEndToEnd, ValvesSafesPipesAndPlatformsOpenTheWaterLockAndTheTapRuns)
{
    const Json puzzles = Level1Solution::LoadPuzzles(BC_SOURCE_DIR);
    Json network;
    std::ifstream(std::string(BC_SOURCE_DIR) + "/content/level1/water_network.json") >> network;
    ASSERT_TRUE(network.contains("solution"));

    Enter(*ally, "Ally", true);
    Enter(*oldDog, "OldDog", false);
    BothUntil("cutscene", [](const Json& c) { return c.is_object() && c.at("scene") == "Cutscene2" && c.at("visible").get<bool>(); });
    WatchCutscene(*ally);
    WatchCutscene(*oldDog);
    BothUntil("level1", [](const Json& l) { return l.value("active", false) && l.value("visible", false); });
    for (auto* client : {ally.get(), oldDog.get()}) {
        EXPECT_EQ(Level(*client).at("finalDoorLocks"), Json::array({false, false, false}));
        TurnTo(*client, kWall);
    }

    // The valve wheels: each in the middle of its band (speed = 1.2 x the
    // mean clockwise degrees a 20 ms step).
    const Json& vp = puzzles.at("valvePressure");
    for (auto* client : {ally.get(), oldDog.get()}) {
        const bool a = client == ally.get();
        SCOPED_TRACE(a ? "Ally" : "OldDog");
        const double middle = a ? (vp.at("targetMinA").get<double>() + vp.at("targetMaxA").get<double>()) / 2
                                : (vp.at("targetMinB").get<double>() + vp.at("targetMaxB").get<double>()) / 2;
        const double speed = std::floor(middle / vp.at("pressurePerSpeed").get<double>()) + 0.5;
        EXPECT_TRUE(Shown(*client, kWall + "/Grille/Bars")) << "the grille stands before the valve is solved";
        Open(*client, "ValveWheel", "ValveZoom");
        ASSERT_TRUE(TurnWheel(*client, speed / 1.2)) << Level(*client).dump();
        const Json level = Level(*client);
        const double pressure = level.at("valvePressures").at(a ? 0 : 1).get<double>();
        EXPECT_GE(pressure, vp.at(a ? "targetMinA" : "targetMinB").get<double>());
        EXPECT_LE(pressure, vp.at(a ? "targetMaxA" : "targetMaxB").get<double>());
        Close(*client, "ValveZoom");
    }
    for (auto* client : {ally.get(), oldDog.get()})
        AdvanceUntil(*client, [](const Json& l) { return l.at("valveSolvedSides") == Json::array({true, true}); });

    // The safes, behind the lifted grilles.
    for (auto* client : {ally.get(), oldDog.get()}) {
        const bool a = client == ally.get();
        SCOPED_TRACE(a ? "Ally" : "OldDog");
        Advance(*client, 1.0);
        EXPECT_FALSE(Shown(*client, kWall + "/Grille/Bars")) << "the grille lifted";
        Open(*client, "Safe", "SafeZoom");
        const Json& combination = puzzles.at("valveSafe").at(a ? "combinationA" : "combinationB");
        DialCombination(*client, combination);
        const Json level = Level(*client);
        EXPECT_TRUE(level.at("safeUnlocked").get<bool>()) << level.at("safeMoves").dump();
        Click(*client, kWall + "/SafeZoom/Panel/Safe/Front/Handle");
        Advance(*client, 0.3);
        EXPECT_TRUE(Level(*client).at("safeOpened").get<bool>());
        EXPECT_TRUE(Shown(*client, kWall + "/SafeZoom/Panel/Inside"));
        Close(*client, "SafeZoom");
    }

    // The valve props, each turned from the start to its recorded rotation
    // (props 1-4 stand in Ally's room, 5-8 in OldDog's).
    const Json& solution = network.at("solution");
    for (std::size_t i = 0; i < solution.size(); ++i) {
        const std::string room = network.at("valves").at(i).at("room");
        DriverClient& client = room == "Ally" ? *ally : *oldDog;
        for (int turn = 0; turn < solution.at(i).get<int>(); ++turn) {
            Click(client, kWall + "/WaterNetwork/Valve" + std::to_string(i + 1));
            Advance(client, 0.6);
        }
    }
    // Each room carries the other's water between the portals: both rooms' time runs.
    BothUntil("level1", [](const Json& l) { return l.value("pipesSolved", false); });
    for (auto* client : {ally.get(), oldDog.get()}) {
        const Json level = Level(*client);
        EXPECT_EQ(level.at("waterGoals"), Json::array({client == ally.get() ? "ColorA" : "ColorB"}));
        EXPECT_GT(level.at("waterFilled").get<int>(), 0);
    }

    // The platforms set to the data's answer by their sliders and dials.
    for (auto* client : {ally.get(), oldDog.get()}) {
        const bool a = client == ally.get();
        SCOPED_TRACE(a ? "Ally" : "OldDog");
        Open(*client, "WaterPlatforms", "PlatformsZoom");
        const std::string controls = kWall + "/PlatformsZoom/Panel/Stage/WaterPlatformsRig/Controls/Controls_";
        for (const Json& answer : puzzles.at("waterPhysics").at("answer")) {
            const std::string index = answer.at("index");
            const double travel = Slide(*client, controls + index + "/HorizontalRail", true, answer.at("x").get<double>());
            Slide(*client, controls + index + "/VerticalRail", false, answer.at("y").get<double>());
            // The dial: turned to the answer's angle, 30 degrees a drag at
            // most, taken a third of the horizontal travel out.
            const std::string dial = controls + index + "/Rotation";
            const Point centre = At(*client, dial);
            const double radius = travel / 3;
            for (int i = 0; i < 20; ++i) {
                const double angle = Find(*client, dial).at("rotation").get<double>();
                const double left = Wrap(answer.at("angle").get<double>() -
                                         Level(*client).at("platforms").at(index).at(2).get<double>());
                if (std::fabs(left) < 0.5) break;
                const double chunk = std::copysign(std::min(std::fabs(left), 30.0), left);
                // Out from the rim as it turns: a last degree or two is still
                // a drag past the pointer's pick-up distance.
                Drag(*client, Polar(centre, radius, 90 + angle), Polar(centre, 4 * radius, 90 + angle + chunk), 12);
                Advance(*client, 0.5);
            }
        }
        AdvanceUntil(*client, [&](const Json& l) {
            for (const Json& answer : puzzles.at("waterPhysics").at("answer")) {
                const Json& room = l.at("platforms").at(answer.at("index").get<std::string>());
                if (std::fabs(room.at(0).get<double>() - answer.at("x").get<double>()) > 0.03 ||
                    std::fabs(room.at(1).get<double>() - answer.at("y").get<double>()) > 0.03 ||
                    std::fabs(Wrap(room.at(2).get<double>() - answer.at("angle").get<double>())) > 1.0)
                    return false;
            }
            return true;
        }, 30);
        AdvanceUntil(*client, [](const Json& l) { return l.value("platformsSolved", false); }, 200);
        Close(*client, "PlatformsZoom");
    }

    // Both see the water lock open and one light lit over the final door.
    for (auto* client : {ally.get(), oldDog.get()}) {
        TurnTo(*client, "MainRoom/Views/EscapeWall", "Hud/Left");
        const Json level = AdvanceUntil(*client, [](const Json& l) { return l.at("finalDoorLocks").at(0).get<bool>(); }, 50);
        EXPECT_EQ(level.at("finalDoorLocks"), Json::array({true, false, false}));
        Advance(*client, 1.0);
        EXPECT_TRUE(Shown(*client, "MainRoom/Views/EscapeWall/FinalDoor/Lock1/Open"));
        EXPECT_TRUE(Shown(*client, "MainRoom/Views/EscapeWall/DoorLights/Light1/Lit"));
    }

    // Ally walks back to her cell: the pipes are solved, so the tap runs.
    Click(*ally, "MainRoom/Views/EscapeWall/CellDoor");
    Advance(*ally, 1.5);
    TurnTo(*ally, "Cell/Views/SinkView");
    EXPECT_EQ(Level(*ally).at("sinkWater"), "None") << "one lock open: the tap waits for a press";
    Click(*ally, "Cell/Views/SinkView/Sink/TapWater/Knob");
    Advance(*ally, 0.2);
    EXPECT_EQ(Level(*ally).at("sinkWater"), "Running");
}

} // namespace
} // namespace Brindlecove::E2E
