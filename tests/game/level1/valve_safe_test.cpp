// SPDX-License-Identifier: MIT
#include "game/level1/valve_safe/manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/pointer_target.hpp"
#include "game/level1/valve_safe/knob.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "tests/game/level1/pointer_driver.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Level1::ValveSafe {
namespace {

using Core::Vec2;
using Move = Manager::Move;
using Testing::PointerDriver;
using Direction = Knob::RotationDirection;
using Zone = Knob::Position;

// An angle of the dial in degrees and the zone it should fall in.
struct ZoneCase {
    float angle;
    Zone zone;
};

class DialZones : public ::testing::TestWithParam<ZoneCase> {};

// Zones are centred on 0, 90, 180 and 270 and reach 30 degrees to both sides, edges included: 120
// is still left, 121 is in the gap.
TEST_P(DialZones, SixtyDegreeZonesWithThirtyDegreeGapsWithTheDefaults)
{
    TestSupport::ClientHarness harness;
    // A bare knob will do, since the zone depends on the angle passed in and the knob's default
    // settings, not on a pointer.
    auto& knob = harness.GetEngine().CreateObject("Dial").AddComponent<Knob>();
    EXPECT_EQ(knob.ZoneOf(GetParam().angle), GetParam().zone) << GetParam().angle;
}

// The cases sit on and just beyond the edges. The top zone needs values from both ends of the
// circle, as it runs from 330 through 360 to 30.
INSTANTIATE_TEST_SUITE_P(Angles, DialZones,
                         ::testing::Values(ZoneCase{0, Zone::Top}, ZoneCase{30, Zone::Top}, ZoneCase{31, Zone::None},
                                           ZoneCase{60, Zone::Left}, ZoneCase{120, Zone::Left},
                                           ZoneCase{121, Zone::None}, ZoneCase{150, Zone::Bottom},
                                           ZoneCase{210, Zone::Bottom}, ZoneCase{239, Zone::None},
                                           ZoneCase{240, Zone::Right}, ZoneCase{300, Zone::Right},
                                           ZoneCase{329, Zone::None}, ZoneCase{330, Zone::Top},
                                           ZoneCase{359.9f, Zone::Top}));

// The safe as the scene builds it: the dial (a round pointer target) and
// the door's feedback sequences, the combination from the level data.
class SafeScene : public ::testing::Test {
protected:
    // Must stay declared before the pointer, which is built from its engine.
    TestSupport::ClientHarness harness;
    PointerDriver pointer{harness.GetEngine()};
    Vec2 centre{0.5f, 0.5f};
    // Both stay null until Build has run, so a test calls that first.
    Knob* dial = nullptr;
    Manager* safe = nullptr;
    // The first three count completed feedback sequences; the last counts calls of the opened
    // callback, which need not match the number of times the door's feedback plays.
    int unlocks = 0, opens = 0, closed = 0, openedCalls = 0;
    std::vector<Core::Subscription> counting;
    // Carried from drag to drag, so a new press starts where the last one ended and does not turn
    // the dial by itself.
    float pointerAngle = 90.0f;

    // Turns the level data's named turns and zones into moves, in their given order; true picks
    // the first safe's list, false the second's.
    static std::vector<Move> Combination(bool a)
    {
        const auto& d = Schema::Data::DefaultPuzzleData().valveSafe;
        std::vector<Move> moves;
        for (const auto& [turn, zone] : a ? d.combinationA : d.combinationB)
            moves.push_back({*Knob::DirectionNamed(turn), *Knob::PositionNamed(zone)});
        return moves;
    }
    // The counter is captured by reference, so it must outlive the subscription; the callers pass
    // fixture members for that reason.
    Effects::EffectSequence& Counted(Core::GameObject& owner, int& plays)
    {
        auto& sequence = owner.AddComponent<Effects::EffectSequence>();
        counting.push_back(sequence.OnComplete().Subscribe([&plays] { ++plays; }));
        return sequence;
    }
    // Unlike the valve's prop, the root is active from the start, so every field has to be set
    // before the closing Advance runs the first frame.
    void Build(std::vector<Move> combination)
    {
        auto& root = harness.GetEngine().CreateObject("Safe");
        auto& dialObject = root.CreateChild("Dial");
        dialObject.GetTransform().SetLocalPosition(centre);
        auto& target = dialObject.AddComponent<Input::PointerTarget>();
        target.shape = Input::PointerTarget::Shape::Circle;
        target.radius = 1.3f;
        dial = &dialObject.AddComponent<Knob>();
        safe = &root.AddComponent<Manager>();
        safe->_rotationKnob = dial;
        safe->_safeUnlockFeedback = &Counted(root.CreateChild("Unlock"), unlocks);
        safe->_safeOpenFeedback = &Counted(root.CreateChild("Open"), opens);
        safe->_safeClosedFeedback = &Counted(root.CreateChild("Closed"), closed);
        safe->_correctPassword = std::move(combination);
        safe->_opened = [this] { ++openedCalls; };
        harness.Advance(0.02);
    }
    // The middle of a zone in the dial's own degrees. No zone gives 45, which lies in the gap
    // between top and left.
    static float Centre(Zone zone)
    {
        switch (zone) {
        case Zone::Top: return 0;
        case Zone::Left: return 90;
        case Zone::Bottom: return 180;
        case Zone::Right: return 270;
        case Zone::None: break;
        }
        return 45;
    }
    // One drag: turns the dial `direction` until its pointer stands at the
    // centre of `zone` (at least one step away), in 3 degree moves.
    void DialTo(Direction direction, Zone zone)
    {
        // A left turn raises the angle and a right turn lowers it, so one sign serves for the
        // distance, the loop test and the pointer's steps.
        const float sign = direction == Direction::Left ? 1.0f : -1.0f;
        const float start = dial->currentDragAngle;
        // Measures the way to the zone in the turning direction. From 90 to the bottom at 180, a
        // left turn needs 90 degrees, while a right turn needs Normalize360(-90), or 270, the long
        // way round.
        float target = start + sign * General::RotationKnob::Normalize360(sign * (Centre(zone) - dial->NormalizedAngle()));
        // A dial already at the centre would not move at all, so it is sent once round to make a
        // real turn.
        if (std::fabs(target - start) < 5.0f) target += sign * 360.0f;
        pointer.Down(PointerDriver::OnCircle(centre, 1.0f, pointerAngle));
        // Stopping within half a 3 degree step leaves the dial as near the centre as the steps
        // allow. The guard ends the loop after 1200 degrees if the dial does not follow.
        for (int guard = 0; guard < 400 && sign * (target - dial->currentDragAngle) > 1.5f; ++guard) {
            pointerAngle += sign * 3.0f;
            pointer.Move(PointerDriver::OnCircle(centre, 1.0f, pointerAngle));
        }
        pointer.Up(PointerDriver::OnCircle(centre, 1.0f, pointerAngle));
    }
};

class SafeCombination : public SafeScene, public ::testing::WithParamInterface<bool> {};

// The dial is not reset between the wrong moves and the right ones, so the combination has to be
// found at the end of a longer row of moves.
TEST_P(SafeCombination, OpensTheSafeWhereverItStartsInTheTurning)
{
    const bool a = GetParam();
    Build(Combination(a));
    // Wrong moves first: the window slides past them.
    DialTo(Direction::Right, Zone::Bottom);
    // On the way, the dial has recorded top, right and bottom, and now right again: four moves,
    // enough to fill a window of four with a wrong password.
    DialTo(Direction::Left, Zone::Right);
    // Pressing the door while locked plays the closed feedback and must not unlock anything.
    safe->OpenSafe();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(safe->Unlocked());
    for (const Move& m : Combination(a)) DialTo(m.rotation, m.position);
    ASSERT_TRUE(safe->Unlocked()) << "last recorded " << static_cast<int>(dial->Registered().position);
    EXPECT_EQ(unlocks, 1);
    // Unlocked: no more checks, the door opens when pressed.
    DialTo(Direction::Right, Zone::Bottom);
    EXPECT_EQ(unlocks, 1);
    safe->OpenSafe();
    safe->OpenSafe();
    // The door's feedback plays on both presses, while the callback that shows the content runs on
    // the first alone.
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(openedCalls, 1) << "the content shows once";
    EXPECT_TRUE(safe->Opened());
    EXPECT_EQ(harness.Count("[Water safe puzzle]</color> Safe unlocked"), 1);
    // At least one, because how many wrong windows go by before the right one depends on the
    // combination.
    EXPECT_GE(harness.Count("[Water safe puzzle]</color> Wrong password"), 1);
    EXPECT_EQ(harness.Count("[Water safe puzzle]</color> Safe open"), 2);
    EXPECT_EQ(harness.Count("[Water safe puzzle]</color> Safe closed"), 1);
}

INSTANTIATE_TEST_SUITE_P(BothSafes, SafeCombination, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "Ally" : "OldDog"); });

// A move is recorded on entering a zone other than the last recorded one, so wandering about
// within a zone or its gaps adds nothing.
TEST_F(SafeScene, TurningInsideAZoneOrLeavingAndComingBackRecordsNothing)
{
    Build(Combination(true));
    // The dial rests in the top zone and nothing is recorded yet, so the
    // first step records the top, then the left zone is entered.
    DialTo(Direction::Left, Zone::Left);
    // Stops here on failure, since the next checks read the first and last entries and need the
    // list filled.
    ASSERT_EQ(safe->CurrentPassword().size(), 2u);
    EXPECT_EQ(safe->CurrentPassword().front(), (Move{Direction::Left, Zone::Top}));
    EXPECT_EQ(safe->CurrentPassword().back(), (Move{Direction::Left, Zone::Left}));
    // Back and forth inside the zone (60..120), then out through the gap and back in.
    pointer.Down(PointerDriver::OnCircle(centre, 1.0f, pointerAngle));
    // Steps are whole 3 degree moves, so from about 90 the dial goes to 99, 81, 96, 81, 42 and 87.
    // At 42 it is in the gap below the left zone but has not reached the top zone, which ends at
    // 30.
    for (float d : {10.0f, -20.0f, 15.0f, -15.0f, -40.0f, 45.0f}) {
        const int steps = static_cast<int>(std::fabs(d) / 3.0f);
        for (int i = 0; i < steps; ++i) {
            pointerAngle += d > 0 ? 3.0f : -3.0f;
            pointer.Move(PointerDriver::OnCircle(centre, 1.0f, pointerAngle));
        }
    }
    pointer.Up(PointerDriver::OnCircle(centre, 1.0f, pointerAngle));
    EXPECT_EQ(safe->CurrentPassword().size(), 2u) << "dial at " << dial->NormalizedAngle() << ", last zone "
                                                  << static_cast<int>(safe->CurrentPassword().back().position);
    // Into the next zone: the direction is the entering step's.
    DialTo(Direction::Left, Zone::Bottom);
    ASSERT_EQ(safe->CurrentPassword().size(), 3u);
    EXPECT_EQ(safe->CurrentPassword().back(), (Move{Direction::Left, Zone::Bottom}));
}

// Three moves are too few to judge; the fourth triggers one check, and the oldest is then dropped
// so that the next move completes a window again.
TEST_F(SafeScene, AWindowIsCheckedOnlyOnceItHoldsAsManyMovesAsTheCombination)
{
    Build(Combination(true));
    const auto size = Combination(true).size();
    // Neighbouring zones, one move each: the top (the first step), the
    // right, back to the top, on to the left.
    ASSERT_EQ(size, 4u) << "the moves below are written for a combination of four";
    // The first drag records two moves, the resting top zone and the right zone; the next two
    // drags add one each.
    DialTo(Direction::Right, Zone::Right);
    DialTo(Direction::Left, Zone::Top);
    EXPECT_EQ(safe->CurrentPassword().size(), size - 1);
    // Three recorded moves are one short of the combination, so not even a failed check may have
    // been logged.
    EXPECT_EQ(harness.Count("Wrong password"), 0);
    DialTo(Direction::Left, Zone::Left);
    EXPECT_EQ(harness.Count("Wrong password"), 1);
    EXPECT_EQ(safe->CurrentPassword().size(), size - 1) << "the oldest move made room";
    // A wrong window does not count as an attempt on the door; each of these presses plays the
    // closed feedback on its own.
    for (int i = 0; i < 3; ++i) safe->OpenSafe();
    EXPECT_EQ(closed, 3);
    EXPECT_EQ(opens, 0);
}

} // namespace
} // namespace Brindlecove::Level1::ValveSafe
