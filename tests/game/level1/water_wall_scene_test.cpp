// SPDX-License-Identifier: MIT
// The water wall in the level as the game builds it, played by pointer:
// the valve turned in its close-up, the grille lifting, the safe opened with
// the combination from the data, the water pouring over the platforms.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/game_object.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/level1/props/rotation_knob.hpp"
#include "game/level1/valve_pressure/grille.hpp"
#include "game/level1/valve_pressure/knob.hpp"
#include "game/level1/valve_safe/knob.hpp"
#include "game/level1/valve_safe/manager.hpp"
#include "game/level1/water_platforms/manager.hpp"
#include "game/level1/water_platforms/particles_pool.hpp"
#include "content/level1/scene/water_wall.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

namespace Brindlecove::Content::Level1 {
namespace {

using Core::Vec2;
using Testing::Level1Scene;

constexpr const char* kWall = "MainRoom/Views/WaterWall";

class WaterWallScene : public Level1Scene {
protected:
    bool LocalIsA() const { return GetParam() == Detective::Ally; }
    void ShowWaterWall()
    {
        // Screen pixels read as world units here: a drag starts after a
        // tenth of a unit (10 reference pixels), as it does in the game.
        input->Pointers().dragThreshold = 0.1f;
        Frame().EnterForTesting(Chapter::MainRoom);
        auto& views = *Frame().CurrentViews();
        for (int v = 0; v < views.ViewCount(); ++v)
            if (views._viewObjects[static_cast<std::size_t>(v)].Get() == &Find(kWall)) views.UpdateView(v);
        Settle(0.5);
    }
    std::string Path(const char* rest) { return std::string(kWall) + "/" + rest; }
    Core::GameObject& At(const char* rest) { return Find(Path(rest).c_str()); }
    // The argument what picks the event: 0 moves the pointer, 1 presses the left button, 2
    // releases it. A drag is a 1, a run of 0s and then a 2.
    void Point(Vec2 at, int what)
    {
        auto& p = input->Pointers();
        if (what == 0) p.PointerMove(Input::kMousePointerId, at, Now());
        if (what == 1) p.PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
        if (what == 2) p.PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
    }
    static Vec2 OnCircle(Vec2 c, float r, float degrees)
    {
        // Angles run counter-clockwise from +x, so 90 is the top of the circle and a falling angle
        // is a clockwise drag.
        const float a = degrees * 0.017453292519943295f;
        return {c.x + r * std::cos(a), c.y + r * std::sin(a)};
    }
    const Schema::Data::PuzzleData& Puzzles() { return Schema::Data::DefaultPuzzleData(); }
};

// The valve comes first because both the grille and the water wait for it. The safe is opened in
// between, and each close-up is hidden before the next object on the wall is clicked.
TEST_P(WaterWallScene, TheValveLiftsTheGrilleTheSafeOpensAndTheWaterPours)
{
    Level1Screenshots screenshots(harness.GetEngine());
    const std::string who(ToName(GetParam()));
    ShowWaterWall();
    ASSERT_TRUE(At("Grille/Bars").ActiveSelf());

    // The valve's close-up: the wheel dragged round clockwise at a speed in
    // the local band, on the server's real clock.
    Click(Path("ValveWheel").c_str());
    auto& valveZoom = At("ValveZoom");
    ASSERT_TRUE(valveZoom.ActiveSelf());
    auto& wheel = At("ValveZoom/Panel/Valve/Wheel");
    const Vec2 centre = wheel.GetTransform().Position();
    const auto& vp = Puzzles().valvePressure;
    const double band = LocalIsA() ? (vp.targetMinA + vp.targetMaxA) / 2 : (vp.targetMinB + vp.targetMaxB) / 2;
    // The band's middle becomes a whole speed with a half added: 50 at 2 per speed is 25, aimed at
    // as 25.5. That puts the drag half way between two whole speeds, which leaves room for
    // slightly uneven frame times.
    const double turnsPerSecond = (std::floor(band / vp.pressurePerSpeed) + 0.5) / 1.2 / 0.02 / 360.0;
    float angle = 90.0f;
    Point(OnCircle(centre, 1.6f, angle), 0);
    Point(OnCircle(centre, 1.6f, angle), 1);
    const auto solved = [&] {
        const auto& v = LocalState().level1().waterValve();
        return LocalIsA() ? v.solvedA() : v.solvedB();
    };
    bool shot = false;
    auto last = std::chrono::steady_clock::now();
    const auto end = last + std::chrono::seconds(20);
    while (!solved() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        const auto now = std::chrono::steady_clock::now();
        // The pointer and the scene both advance by the time that really passed, not by the
        // nominal 15 ms, so a late wake-up lengthens the drag and the frame alike and the speed
        // stays as planned. At one turn a second, 15 ms is 5.4 degrees.
        const double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        angle -= static_cast<float>(turnsPerSecond * 360.0 * dt);
        Point(OnCircle(centre, 1.6f, angle), 0);
        harness.Advance(dt);
        const auto& v = LocalState().level1().waterValve();
        // The picture is taken once, while the pressure is still climbing, past 60% of the band's
        // middle.
        if (!shot && (LocalIsA() ? v.pressureA() : v.pressureB()) > band * 0.6) {
            screenshots.Shoot("level1_" + who + "_mainroom_valvezoom_turning", 500);
            shot = true;
        }
    }
    Point(OnCircle(centre, 1.6f, angle), 2);
    ASSERT_TRUE(solved()) << "the wheel never brought the pressure into the band";
    Settle(0.3);
    EXPECT_TRUE(At("Grille/Bars").ActiveSelf()) << "the grille waits for the close-up to close";
    valveZoom.GetComponent<ZoomHandler>()->Hide();
    Settle(0.3);
    EXPECT_FALSE(At("Grille/Bars").ActiveSelf());

    // The safe: the local side's combination on its dial, then the handle.
    Click(Path("Safe").c_str());
    ASSERT_TRUE(At("SafeZoom").ActiveSelf());
    auto& dial = At("SafeZoom/Panel/Safe/Front/Dial");
    auto* knob = dial.GetComponent<Brindlecove::Level1::ValveSafe::Knob>();
    const Vec2 dc = dial.GetTransform().Position();
    float pointer = 90.0f;
    for (const auto& [turn, zone] : LocalIsA() ? Puzzles().valveSafe.combinationA : Puzzles().valveSafe.combinationB) {
        const float sign = turn == "Left" ? 1.0f : -1.0f;
        // The zones' centres as dial angles; a zone with none of the three names tested gets 270.
        const float centreOf = zone == "Top" ? 0.0f : zone == "Left" ? 90.0f : zone == "Bottom" ? 180.0f : 270.0f;
        // The target is on the knob's running drag angle, which is not wrapped at 360. The
        // distance is measured in the direction of the turn: from 30 to Bottom by a right turn,
        // -(180 - 30) = -150 becomes 210, so the dial goes back by 210 degrees.
        float target = knob->currentDragAngle +
                       sign * Brindlecove::Level1::General::RotationKnob::Normalize360(sign * (centreOf - knob->NormalizedAngle()));
        // A dial already within 5 degrees of the zone would hardly move, so it is sent a full
        // circle round to make a real turn.
        if (std::fabs(target - knob->currentDragAngle) < 5.0f) target += sign * 360.0f;
        Point(OnCircle(dc, 1.2f, pointer), 0);
        Point(OnCircle(dc, 1.2f, pointer), 1);
        // Steps of 3 degrees stop once 1.5 or less is left, so the dial ends near the zone's
        // centre. The guard ends the loop after 1200 degrees if the dial does not follow.
        for (int guard = 0; guard < 400 && sign * (target - knob->currentDragAngle) > 1.5f; ++guard)
            Point(OnCircle(dc, 1.2f, pointer += sign * 3.0f), 0);
        // Each turn of the combination is its own drag, pressed and released, and the next one
        // starts where the pointer stopped.
        Point(OnCircle(dc, 1.2f, pointer), 2);
        harness.Advance(0.02);
    }
    auto* safe = At("SafeZoom/Panel/Safe").GetComponent<Brindlecove::Level1::ValveSafe::Manager>();
    ASSERT_TRUE(safe->Unlocked());
    Click(Path("SafeZoom/Panel/Safe/Front/Handle").c_str());
    EXPECT_TRUE(safe->Opened());
    EXPECT_TRUE(At("SafeZoom/Panel/Inside").ActiveSelf());
    EXPECT_FALSE(At("SafeZoom/Panel/Safe/Front").ActiveSelf());
    screenshots.Shoot("level1_" + who + "_mainroom_safezoom_open", 500);
    At("SafeZoom").GetComponent<ZoomHandler>()->Hide();
    Settle(0.3);

    // The platforms: the valve solved, the water pours.
    Click(Path("WaterPlatforms").c_str());
    ASSERT_TRUE(At("PlatformsZoom").ActiveSelf());
    auto* platforms = At("PlatformsZoom/Panel/Stage/WaterPlatformsRig").GetComponent<Brindlecove::Level1::Water::Physics::Manager>();
    ASSERT_NE(platforms, nullptr);
    // No call here starts the water: the valve solved earlier in the test has already set it
    // going.
    EXPECT_TRUE(platforms->Pouring());
    Settle(2.5);
    auto* pool = At("PlatformsZoom/Panel/Stage/WaterPlatformsRig/ParticlesPool").GetComponent<Brindlecove::Level1::Water::Physics::ParticlesPool>();
    EXPECT_GT(pool->InFlight(), 10);
    screenshots.Shoot("level1_" + who + "_mainroom_platformszoom_pouring", 500);
}

// The hints are written from the level data: a changed band or combination
// changes the solution; each detective's note carries the partner's moves.
TEST_P(WaterWallScene, TheHintsAndTheNoteAreWrittenFromTheData)
{
    const auto& vp = Puzzles().valvePressure;
    const PuzzleHints hints = WaterValvesHints();
    ASSERT_FALSE(hints.intro.empty());
    const auto& mine = LocalIsA() ? hints.ally : hints.oldDog;
    ASSERT_EQ(mine.size(), 4u) << "three hints and the solution";
    const std::string& solution = mine.back();
    // Cuts the fraction off, so the hints must print the band's limits as whole numbers: 42.0 is
    // looked for as 42.
    const auto whole = [](double v) { return std::to_string(static_cast<int>(v)); };
    EXPECT_NE(solution.find(whole(LocalIsA() ? vp.targetMinA : vp.targetMinB)), std::string::npos) << solution;
    EXPECT_NE(solution.find(whole(LocalIsA() ? vp.targetMaxA : vp.targetMaxB)), std::string::npos) << solution;
    EXPECT_NE(solution.find(SpokenCombination(LocalIsA())), std::string::npos) << solution;
    // If the two combinations read alike, finding one in a note would not show whose it is.
    EXPECT_NE(SpokenCombination(true), SpokenCombination(false));
    EXPECT_NE(mine[2].find(SpokenCombination(!LocalIsA())), std::string::npos) << "the note's hint names the partner's moves";
    const PuzzleHints platforms = WaterPlatformsHints();
    EXPECT_EQ(platforms.ally.size(), 4u);
    EXPECT_EQ(platforms.ally, platforms.oldDog) << "both see the same platforms";
    // The safe's card and the platforms' plate: the partner's arms only.
    const auto& fd = Puzzles().finalDevice;
    const std::string card = ArmAnglesFor(GetParam(), false);
    for (std::size_t i = 0; i < 4; ++i) {
        // The check below works both ways: an arm of the partner's room must have its angle on the
        // card, and an arm of this detective's own room must not. It needs angles that do not
        // repeat between the two rooms.
        const bool partners = fd.armRooms[i] != std::string(ToName(GetParam()));
        // A whole angle after a space: "0°" alone also sits inside "-30°".
        EXPECT_EQ(card.find(" " + std::to_string(static_cast<int>(fd.stage1[i])) + "°") != std::string::npos, partners)
            << card;
    }
    // The same detective must get a different text with true than with false.
    EXPECT_NE(ArmAnglesFor(GetParam(), true), card);
}

INSTANTIATE_TEST_SUITE_P(Detectives, WaterWallScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1
