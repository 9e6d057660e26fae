// SPDX-License-Identifier: MIT
#include "game/level1/props/rotation_knob.hpp"
#include "game/level1/props/slider_knob.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/pointer_target.hpp"
#include "tests/game/level1/pointer_driver.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Level1::General {
namespace {

using Core::Vec2;
using Testing::PointerDriver;

// A knob at `at` with a round pointer target, as a scene builds one.
class KnobScene : public ::testing::Test {
protected:
    TestSupport::ClientHarness harness;
    // Its initialiser reads harness, and members are built in the order they are declared, so
    // harness has to stay above it.
    PointerDriver pointer{harness.GetEngine()};
    Vec2 centre{1.0f, -0.5f};
    RotationKnob* knob = nullptr;
    Effects::EffectSequence* ratchet = nullptr;
    int ratchets = 0;
    Core::Subscription counting;
    std::vector<float> reported;

    void SetUp() override
    {
        auto& object = harness.GetEngine().CreateObject("Knob");
        object.GetTransform().SetLocalPosition(centre);
        auto& target = object.AddComponent<Input::PointerTarget>();
        target.shape = Input::PointerTarget::Shape::Circle;
        target.radius = 1.5f;
        ratchet = &object.AddComponent<Effects::EffectSequence>();
        // The count goes up when a play of the sequence completes, not when it starts.
        counting = ratchet->OnComplete().Subscribe([this] { ++ratchets; });
        knob = &object.AddComponent<RotationKnob>();
        knob->_rotateFeedback = ratchet;
        knob->rotateAction = [this](float a) { reported.push_back(a); };
        harness.Advance(0.02);
    }
    // Presses at `from` degrees round the centre, moves in `step` degree
    // moves to `to`, releases; returns the knob's turn from the drag's begin.
    // The drag begins at the first move 10 px from the press, so the pointer's
    // turn counts from there (beganAt).
    float beganAt = 0.0f;
    // The angles are not wrapped: 150 to 230 passes 180 and reaches the pointer as plain points on
    // the circle, so the knob has to follow the jump in angle there. The step must have the sign
    // of the travel, because a negative count of moves would skip the loop and leave only a press
    // and a release.
    float Turn(float from, float to, float step)
    {
        const Vec2 press = PointerDriver::OnCircle(centre, 1.0f, from);
        pointer.Down(press);
        // Rounding keeps a quotient just under a whole number from losing the last move: -150 to
        // -230 by -5 gives 16 moves.
        const int moves = static_cast<int>(std::lround((to - from) / step));
        bool began = false;
        for (int i = 1; i <= moves; ++i) {
            const float a = from + step * static_cast<float>(i);
            const Vec2 at = PointerDriver::OnCircle(centre, 1.0f, a);
            const Vec2 travel{(at.x - press.x) * 100.0f, (at.y - press.y) * 100.0f};
            // The offset is scaled by 100 to pixels and compared squared, so 100 stands for 10 px.
            // On the unit circle 5 degrees is a chord of about 8.7 px and 6 degrees about 10.5 px,
            // so moves of 5 degrees begin the drag at 10 degrees and moves of 1 degree at 6. If no
            // move gets that far, beganAt keeps the value of the turn before.
            if (!began && travel.x * travel.x + travel.y * travel.y >= 100.0f) {
                began = true;
                beganAt = a;
            }
            pointer.Move(at);
        }
        pointer.Up(PointerDriver::OnCircle(centre, 1.0f, to));
        // currentDragAngle runs on from one drag to the next, so the start angle is taken off to
        // leave this drag's share alone.
        return knob->currentDragAngle - knob->startDragAngle;
    }
};

struct TurnCase {
    const char* name;
    float from, to, step;
};

class KnobTurns : public KnobScene, public ::testing::WithParamInterface<TurnCase> {};

// The drag begins one move after the press (past the 10 px threshold), so
// the turn counts from the first move.
TEST_P(KnobTurns, TheAngleFollowsThePointerAcrossTheSeamOfAtan2)
{
    const auto& c = GetParam();
    const float turned = Turn(c.from, c.to, c.step);
    // The turn is compared unwrapped. From 0 to 725 the drag begins at 10, so the knob must report
    // 715, while the next check sees the same turn reduced by full circles, at 355.
    EXPECT_NEAR(turned, c.to - beganAt, 0.05f);
    EXPECT_NEAR(knob->NormalizedAngle(), RotationKnob::Normalize360(c.to - beganAt), 0.05f);
    // The transform carries the normalized angle, not the running total that rotateAction
    // receives.
    EXPECT_NEAR(harness.GetEngine().FindObject("Knob")->GetTransform().LocalRotation(), knob->NormalizedAngle(), 1e-4f);
    // This has to stop the test when nothing was reported, since back() on an empty vector is
    // undefined.
    ASSERT_FALSE(reported.empty());
    EXPECT_FLOAT_EQ(reported.back(), knob->currentDragAngle);
}

INSTANTIATE_TEST_SUITE_P(Drags, KnobTurns,
                         ::testing::Values(TurnCase{"ccw_over_180", 150, 230, 5}, TurnCase{"cw_over_minus_180", -150, -230, -5},
                                           TurnCase{"two_turns_ccw", 0, 725, 5}, TurnCase{"one_and_a_half_cw", 90, -455, -5},
                                           TurnCase{"back_and_forth_small", 175, 185, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The ratchet's count carries over between drags and ignores direction. The first drag is 8 steps,
// which gives two ratchets and leaves two steps over; the first step of the second drag completes
// the third ratchet, and its remaining 6 steps give two more.
TEST_F(KnobScene, SuccessiveDragsAddUpAndTheRatchetPlaysEveryTenDegrees)
{
    const float first = Turn(0, 50, 5);      // turns 40: the drag begins at 10
    const float second = Turn(200, 155, -5); // turns -35
    EXPECT_NEAR(first, 40.0f, 0.05f);
    EXPECT_NEAR(second, -35.0f, 0.05f);
    EXPECT_NEAR(knob->currentDragAngle, 5.0f, 0.05f);
    // 75 degrees in 5 degree steps: a ratchet at every third step (past 10).
    EXPECT_EQ(ratchets, 5);
}

TEST_F(KnobScene, TwentyFiveDegreesInSmallDragsRatchetsTwice)
{
    float total = 0.0f;
    // The presses are at 0, 20, 40, 60 and 80 and each release is 11 degrees further on. The gap
    // of 9 degrees to the next press must not turn the knob, and no single drag is long enough to
    // ratchet by itself.
    for (int i = 0; i < 5; ++i) total += Turn(static_cast<float>(i * 20), static_cast<float>(i * 20 + 11), 1);
    EXPECT_NEAR(total, 25.0f, 0.05f) << "five drags of 5 degrees after the 6 degree pick-up";
    EXPECT_NEAR(knob->currentDragAngle, 25.0f, 0.05f);
    EXPECT_EQ(ratchets, 2);
}

TEST_F(KnobScene, ArrowKeysTurnItOnlyWhileTheSceneLetsThem)
{
    bool available = false;
    int begins = 0, ends = 0;
    // The flag is captured by reference, so changing it later takes effect while the key is still
    // held down.
    knob->_keysAvailable = [&] { return available; };
    knob->beginDragAction = [&] { ++begins; };
    knob->endDragAction = [&] { ++ends; };
    pointer.Key(Input::Key::RightArrow, true);
    for (int i = 0; i < 10; ++i) harness.Advance(0.05);
    EXPECT_FLOAT_EQ(knob->currentDragAngle, 0.0f) << "keys not available";
    available = true;
    for (int i = 0; i < 10; ++i) harness.Advance(0.05);
    pointer.Key(Input::Key::RightArrow, false);
    // The knob needs one more step after the key is let go to notice it and end the drag.
    harness.Advance(0.05);
    // Ten steps of 0.05 s make half a second of turning, and the tolerance allows for one step
    // more or less. The right arrow turns the knob towards negative angles, which is clockwise.
    EXPECT_NEAR(knob->currentDragAngle, -knob->_keyDegreesPerSecond * 0.5f, knob->_keyDegreesPerSecond * 0.051f);
    // The whole hold is one drag, and the time while the keys were unavailable begins none.
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    EXPECT_FLOAT_EQ(knob->currentDragAngle - knob->startDragAngle, knob->currentDragAngle);
}

TEST(SliderKnob, DragsStopAtTheMarkersAndReleaseReportsTheChange)
{
    TestSupport::ClientHarness harness;
    PointerDriver pointer{harness.GetEngine()};
    auto& rail = harness.GetEngine().CreateObject("Rail");
    rail.GetTransform().SetLocalPosition({-2.0f, 1.0f});
    // The knob is a child of the rail, so its end positions are local: 0 to 4 there is -2 to 2 in
    // the world, and the fraction 0.25 puts it at world x -1.
    auto& object = rail.CreateChild("Knob");
    auto& target = object.AddComponent<Input::PointerTarget>();
    target.size = {0.6f, 0.6f};
    auto& slider = object.AddComponent<SliderKnob>();
    slider._minPosition = {0, 0};
    slider._maxPosition = {4.0f, 0};
    slider.SetPosition(0.25f, false);
    std::vector<float> drags, releases;
    slider.onDrag = [&](float p) { drags.push_back(p); };
    slider.onRelease = [&](float c) { releases.push_back(c); };
    harness.Advance(0.02);
    // Picked up off centre: the knob keeps the grip offset.
    pointer.Drag({-0.9f, 1.1f}, {0.1f, 1.3f});
    // The grip is 0.1 right of the knob's centre, so a pointer at 0.1 leaves the centre at world
    // 0, which is local 2 of 4. The pointer's rise to 1.3 is ignored.
    EXPECT_NEAR(slider.Percent(), 0.5f, 1e-4f);
    EXPECT_NEAR(object.GetTransform().LocalPosition().x, 2.0f, 1e-4f);
    EXPECT_FLOAT_EQ(object.GetTransform().LocalPosition().y, 0.0f);
    ASSERT_EQ(releases.size(), 1u);
    // A release reports the difference from the fraction at pick-up, here 0.5 - 0.25, not the new
    // fraction.
    EXPECT_NEAR(releases[0], 0.25f, 1e-4f);
    // Far past the end: stops at 1; dragged on at the end reports 0.
    pointer.Drag({0.0f, 1.0f}, {9.0f, 1.0f});
    EXPECT_FLOAT_EQ(slider.Percent(), 1.0f);
    pointer.Drag({2.0f, 1.0f}, {5.0f, 1.0f});
    // Each of the three drags reports one release, even the last, which changed nothing.
    ASSERT_EQ(releases.size(), 3u);
    EXPECT_FLOAT_EQ(releases[2], 0.0f);
    EXPECT_FALSE(drags.empty());
    // A timed move ends exactly at its fraction.
    slider.SetPosition(0.0f, true);
    harness.Advance(slider._moveTime / 2);
    EXPECT_GT(object.GetTransform().LocalPosition().x, 0.0f);
    // Together with the half before, this runs past the end of the move, so the knob must stop at
    // 0 and not overshoot.
    harness.Advance(slider._moveTime);
    EXPECT_FLOAT_EQ(object.GetTransform().LocalPosition().x, 0.0f);
}

} // namespace
} // namespace Brindlecove::Level1::General
