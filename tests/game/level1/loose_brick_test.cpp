// SPDX-License-Identifier: MIT
// OldDog's loose brick: pulled out step by step along its waypoints, laid on
// the floor after the last, then the note; taps that come during a step are
// played after it. Then the brick on his doors wall as the level builds it.
#include "game/level1/loose_brick/pull_note_out_controller.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "game/level1/loose_brick/enable_brick_on_the_floor.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Level1::LooseBrick {
namespace {

using Core::GameObject;
using Core::Vec2;

// Tests the brick twice: first the controller alone on hand-built objects, then the same
// controller inside the loaded level, driven by clicks. In the first half every effect lasts
// kStep, and each completion adds a name to one log, so a test compares the whole order of events
// after a stretch of manual time. The swap component listens to the same controller, which ties
// the visible brick to the steps played. The second half runs once per detective and checks the
// object tree, the step counter and the pictures.
constexpr float kStep = 0.3f;
const std::vector<Vec2> kWaypoints{{0.1f, 0}, {0.3f, 0}, {0.6f, -3.0f}};

// The brick and its controller from bare objects, each feedback's plays logged.
class PullingTheBrick : public ::testing::Test {
protected:
    // The prop is created inactive and switched on last, after the waypoints, feedbacks and swap
    // references are all set, so no component starts half wired.
    void SetUp() override
    {
        auto& prop = harness.GetEngine().CreateObject("LooseBrick", false);
        brick = &prop.CreateChild("InTheWall");
        floor = &prop.CreateChild("OnTheFloor", false);
        controller = &prop.AddComponent<PullNoteOutController>();
        for (const Vec2 point : kWaypoints) {
            auto& waypoint = prop.CreateChild("Waypoint");
            waypoint.GetTransform().SetLocalPosition(point);
            controller->_brickWaypoints.emplace_back(&waypoint);
        }
        controller->_brickPullFeedback = &Pull(prop, "pull");
        controller->_finalPullFeedback = &Pull(prop, "final");
        auto& note = prop.CreateChild("ShowNote").AddComponent<Effects::EffectSequence>();
        note.Add<Effects::WaitEffect>(kStep);
        _subscriptions.push_back(note.OnComplete().Subscribe([this] { played.push_back("note"); }));
        controller->_showNoteFeedback = &note;
        _subscriptions.push_back(controller->OnBrickPulled.Subscribe([this] { played.push_back("pulled"); }));
        auto& swap = prop.AddComponent<EnableBrickOnTheFloor>();
        swap._pullNoteOutController = controller;
        swap._brickInTheWall = brick;
        swap._brickOnTheFloor = floor;
        prop.SetActive(true);
    }
    // Builds one pull feedback that moves the brick and logs its name on completion. The tween
    // gets a target and a duration but no end point, so reaching a waypoint depends on the
    // controller supplying it.
    Effects::EffectSequence& Pull(GameObject& prop, std::string name)
    {
        auto& sequence = prop.CreateChild(name).AddComponent<Effects::EffectSequence>();
        auto& tween = sequence.Add<Effects::PositionTween>();
        tween.target = brick;
        tween.duration = kStep;
        // The name is captured by value because the callback outlives this call.
        _subscriptions.push_back(sequence.OnComplete().Subscribe([this, name] { played.push_back(name); }));
        return sequence;
    }
    // Advances in small slices, so a queued step can start on a later frame than the one that
    // ended the step before it.
    void Wait(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.02) harness.Advance(0.02);
    }
    Vec2 BrickAt() const { return brick->GetTransform().LocalPosition(); }

    TestSupport::ClientHarness harness;
    GameObject* brick = nullptr;
    GameObject* floor = nullptr;
    PullNoteOutController* controller = nullptr;
    std::vector<std::string> played;

private:
    // Declared last and so destroyed first, while the log its callbacks write to and the harness
    // still exist.
    std::vector<Core::Subscription> _subscriptions;
};

TEST_F(PullingTheBrick, EachTapOneWaypointThenTheFloorThenTheNoteAndNothingAfter)
{
    // Each row is the whole log so far, not just what the tap added. The third tap plays the final
    // feedback in place of a pull, and "pulled" follows once that has completed.
    const std::vector<std::vector<std::string>> expected{
        {"pull"}, {"pull", "pull"}, {"pull", "pull", "final", "pulled"}, {"pull", "pull", "final", "pulled", "note"}};
    for (std::size_t tap = 0; tap < expected.size(); ++tap) {
        controller->TriggerNextStep();
        // The extra 0.1 s lets the step end before the next tap, so nothing queues in this test.
        Wait(kStep + 0.1);
        EXPECT_EQ(played, expected[tap]) << "tap " << tap + 1;
        // The fourth tap shows the note and has no waypoint to compare with.
        if (tap < kWaypoints.size()) {
            EXPECT_NEAR(BrickAt().x, kWaypoints[tap].x, 1e-4) << "tap " << tap + 1;
            EXPECT_NEAR(BrickAt().y, kWaypoints[tap].y, 1e-4) << "tap " << tap + 1;
        }
        // With three waypoints this turns true at tap index 2, the final pull, and stays true for
        // the note.
        const bool onFloor = tap + 1 >= kWaypoints.size();
        EXPECT_EQ(floor->ActiveSelf(), onFloor) << "tap " << tap + 1;
        EXPECT_EQ(brick->ActiveSelf(), !onFloor) << "tap " << tap + 1;
    }
    EXPECT_TRUE(controller->NoteShown());
    controller->TriggerNextStep();
    Wait(1.0);
    EXPECT_EQ(played, expected.back()) << "a tap past the note does nothing";
    // Requests stop at four, three waypoints and the note; the fifth tap is not counted.
    EXPECT_EQ(controller->RequestedSteps(), static_cast<int>(kWaypoints.size()) + 1);
}

TEST_F(PullingTheBrick, QuickTapsDuringAStepArePlayedOneAfterTheOther)
{
    // All four taps arrive before any time passes: one starts the first step and three have to
    // wait.
    for (int i = 0; i < 4; ++i) controller->TriggerNextStep();
    Wait(kStep / 2);
    EXPECT_TRUE(played.empty()) << "the first step still plays";
    // Four steps need 1.2 s in all; with the 0.15 s already gone this leaves room for the frames
    // between them.
    Wait(4 * kStep + 0.2);
    EXPECT_EQ(played, (std::vector<std::string>{"pull", "pull", "final", "pulled", "note"}));
    // The note has played by now, yet the count is three: only brick steps are counted as
    // completed.
    EXPECT_EQ(controller->CompletedSteps(), static_cast<int>(kWaypoints.size()));
}

// The wall goes out of sight in the middle of a step: the step plays again
// from where the brick stands once the wall is back, and nothing is lost.
TEST_F(PullingTheBrick, AStepCutOffByLeavingTheWallPlaysOnWhenItIsBack)
{
    controller->TriggerNextStep();
    controller->TriggerNextStep();
    // Stops 0.15 s into the first step, with the second still queued.
    Wait(kStep / 2);
    controller->GetGameObject().SetActive(false);
    // A second would be enough for both steps, so the empty log shows that they stand still while
    // the prop is inactive.
    Wait(1.0);
    EXPECT_TRUE(played.empty());
    controller->GetGameObject().SetActive(true);
    // The interrupted step takes its full 0.3 s again and the queued one another 0.3 s, which fits
    // in 0.9 s.
    Wait(3 * kStep);
    EXPECT_EQ(played, (std::vector<std::string>{"pull", "pull"}));
    EXPECT_NEAR(BrickAt().x, kWaypoints[1].x, 1e-4);
    // One more tap must still finish the job, which shows that the interruption left the step
    // count intact.
    controller->TriggerNextStep();
    Wait(kStep + 0.1);
    EXPECT_TRUE(floor->ActiveSelf());
}

} // namespace
} // namespace Brindlecove::Level1::LooseBrick

namespace Brindlecove::Content::Level1 {
namespace {

using Testing::Level1Scene;

constexpr const char* kBrick = "MainRoom/Views/DoorsWall/LooseBrick";

class LooseBrickScene : public Level1Scene {};

TEST_P(LooseBrickScene, OldDogPullsTheBrickOutAndReadsTheNoteAllyHasNone)
{
    Frame().EnterForTesting(Chapter::MainRoom);
    Settle(0.6);
    if (GetParam() == Detective::Ally) {
        // Looks the wall up directly because Find reports a test failure for a missing object, and
        // here missing is the expected result.
        EXPECT_EQ(harness.GetEngine().Scenes().ActiveScene()->FindObject("MainRoom")->FindChild("Views/DoorsWall"), nullptr)
            << "the loose brick is in OldDog's half";
        return;
    }
    // Turns to the view with the brick before clicking; the 0.6 s outlasts the half-second turn.
    Frame().CurrentViews()->UpdateView(2);
    Settle(0.6);
    auto& controller = *Find(kBrick).GetComponent<Brindlecove::Level1::LooseBrick::PullNoteOutController>();
    // The click goes to the child Brick, while the swap hides its parent InTheWall after the third
    // pull.
    const std::string brick = std::string(kBrick) + "/InTheWall/Brick";
    for (int tap = 1; tap <= 3; ++tap) {
        Click(brick.c_str());
        // Each pull has to finish before the counter is read, since it counts completed steps and
        // not taps.
        Settle(0.8);
        EXPECT_EQ(controller.CompletedSteps(), tap);
    }
    EXPECT_FALSE(Find((std::string(kBrick) + "/InTheWall").c_str()).ActiveSelf());
    EXPECT_TRUE(Find((std::string(kBrick) + "/OnTheFloor").c_str()).ActiveSelf());
    Level1Screenshots screenshots(harness.GetEngine());
    screenshots.Shoot("level1_OldDog_mainroom_loose_brick_out", 500);
    Click((std::string(kBrick) + "/Note").c_str());
    Settle(0.8);
    EXPECT_TRUE(controller.NoteShown());
    const auto& read = Find((std::string(kBrick) + "/NoteRead").c_str());
    // Checks the parents too: the note must really be on show, not merely switched on under a
    // hidden object.
    EXPECT_TRUE(read.ActiveInHierarchy());
    screenshots.Shoot("level1_OldDog_mainroom_loose_brick_note", 500);
    Click((std::string(kBrick) + "/NoteRead").c_str());
    // No settling here: Click itself advances only 0.02 s, so the note has to close at once,
    // without a fade.
    EXPECT_FALSE(read.ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Detectives, LooseBrickScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1
