// SPDX-License-Identifier: MIT
// The crane hall headless: the rig in a real physics world stepped by the
// engine, the state's part played by the script.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_crane/crane_ball.hpp"
#include "game/level1/magnet_crane/crane_controller.hpp"
#include "game/level1/magnet_crane/crane_joystick.hpp"
#include "game/level1/magnet_crane/crane_magnet.hpp"
#include "game/level1/magnet_crane/crane_scenario.hpp"
#include "game/level1/magnet_crane/crane_steering_controller.hpp"
#include "game/level1/magnet_crane/direction.hpp"
#include "game/level1/magnet_crane/magnetic_obstacle.hpp"
#include "game/level1/magnet_crane/rope_joint.hpp"
#include "game/level1/magnet_kit/gear.hpp"
#include "game/level1/magnet_kit/shaking_object.hpp"

namespace Brindlecove::Level1::Magnet {
namespace {

using Core::Vec2;

// The hash of every body after the first 20 s of the shipped run. A change
// to the physics (engine, rig, layout, run or Box2D build) changes it: when
// the change is meant, run build/tests/game/level1/magnet_crane/level1_crane_run
// and copy its last hash here, saying why in the commit.
constexpr std::uint64_t kShippedRunHash = 0xa1ead658dadc6fe6ull;

std::vector<std::uint64_t> HashesEverySecond(int steps)
{
    CraneScenario scenario;
    std::vector<std::uint64_t> hashes;
    for (int step = 50; step <= steps; step += 50) {
        scenario.RunTo(step, ShippedCraneRun());
        hashes.push_back(scenario.Hash());
    }
    return hashes;
}

std::string RunProgram()
{
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(BC_CRANE_RUN, "r"), pclose);
    if (!pipe) return {};
    std::string out;
    std::array<char, 256> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) out += buffer.data();
    return out;
}

std::string AsProgramPrints(const std::vector<std::uint64_t>& hashes)
{
    std::string out;
    for (std::size_t i = 0; i < hashes.size(); ++i) {
        char line[64];
        std::snprintf(line, sizeof line, "%zu %016llx\n", i + 1, static_cast<unsigned long long>(hashes[i]));
        out += line;
    }
    return out;
}

TEST(CraneDeterminism, TheSameRunGivesTheSameBodiesEverySecondInOneProcessAndInTwo)
{
    const auto first = HashesEverySecond(kDeterminismSteps);
    const auto second = HashesEverySecond(kDeterminismSteps);
    ASSERT_EQ(first.size(), 20u);
    EXPECT_EQ(first, second);
    EXPECT_NE(first.front(), first.back()) << "the run moves things";
    // Two client programs simulate the crane on their own.
    const std::string a = RunProgram();
    const std::string b = RunProgram();
    EXPECT_EQ(a, AsProgramPrints(first));
    EXPECT_EQ(a, b);
}

TEST(CraneDeterminism, TheShippedRunIsPinned)
{
    CraneScenario scenario;
    scenario.RunTo(kDeterminismSteps, ShippedCraneRun());
    EXPECT_EQ(scenario.Hash(), kShippedRunHash) << std::hex << scenario.Hash();
}

// The shipped run is also the puzzle's walkthrough: the ball reaches the
// finish once and leaves the hall, three cans reach the bin.
TEST(CraneRun, TheShippedRunDeliversTheBallAndRecyclesThreeCans)
{
    CraneScenario scenario;
    int finishes = 0;
    scenario.Rig().ball->_onFinished.push_back([&finishes] { ++finishes; });
    scenario.RunTo(ShippedCraneRun().back().step + 50, ShippedCraneRun());
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(scenario.Rig().ball->GetGameObject().ActiveSelf()) << "the ball went on to the maze";
    EXPECT_GE(scenario.RecycledCans(), 3);
    for (const Can* can : scenario.Rig().cans)
        EXPECT_EQ(can->Recycled(), !can->GetGameObject().ActiveSelf()) << "a recycled can leaves the hall";
}

class CraneHall : public ::testing::Test {
protected:
    CraneHall()
    {
        for (auto* f : {&stopH, &stopV, &moveH, &solved}) {
            *f = &rig.root->CreateChild("Feedback").AddComponent<Effects::EffectSequence>();
            (*f)->Add<Effects::WaitEffect>(0.5f);
        }
        auto& c = *rig.controller;
        c._craneStopHorizontalFeedback = stopH;
        c._craneStopVerticalFeedback = stopV;
        c._craneMoveHorizontalFeedback = moveH;
        c._solvedFeedback = solved;
        countStops = stopH->OnComplete().Subscribe([this] { ++horizontalStops; });
        scenario.Step();  // the crane sets its rope up as it starts
    }
    void Hold(Direction d, int steps)
    {
        rig.controller->OnDirectionChange(VectorOf(d));
        for (int i = 0; i < steps; ++i) scenario.Step();
    }
    [[nodiscard]] Vec2 Hook() const { return rig.hook->GetTransform().Position(); }
    [[nodiscard]] int Hidden() const
    {
        int n = 0;
        for (const RopeJoint* r : rig.rope) n += r->IsHidden() ? 1 : 0;
        return n;
    }

    CraneScenario scenario;
    const CraneRig& rig = scenario.Rig();
    Effects::EffectSequence* stopH = nullptr;
    Effects::EffectSequence* stopV = nullptr;
    Effects::EffectSequence* moveH = nullptr;
    Effects::EffectSequence* solved = nullptr;
    int horizontalStops = 0;
    Core::Subscription countStops;
};

TEST_F(CraneHall, HoldingLeftAtTheBoundKeepsTheHookThereAndSoundsOneStop)
{
    Hold(Direction::Left, 150);  // 3 s at 2 units per second: 6 units, the bound is 3.9 away
    const float boundX = CraneLayout{}.topLeft.x;
    EXPECT_NEAR(Hook().x, boundX, 0.1f);
    EXPECT_FALSE(rig.controller->Moving());
    const float held = Hook().x;
    for (int i = 0; i < 50; ++i) scenario.Step();
    EXPECT_NEAR(Hook().x, held, 0.02f) << "zeroed in every step it pushes the bound";
    EXPECT_EQ(horizontalStops, 1) << "played once, not every step";
}

TEST_F(CraneHall, LoweringPaysRopeOutOfTheHousingAndRaisingTakesItBack)
{
    const int atStart = Hidden();
    for (const RopeJoint* r : rig.rope) {
        if (r->IsHidden()) {
            EXPECT_EQ(r->GetComponent<Physics::Rigidbody2D>()->bodyType, Physics::BodyType::Kinematic);
        }
    }
    Hold(Direction::Down, 60);  // 2.4 units: 8 segments of 0.3
    EXPECT_NEAR(Hidden(), atStart - 8, 1);
    // The swinging rope lags the driven hook a little.
    EXPECT_NEAR(Hook().y, CraneLayout{}.hookStart.y - 2.4f, 0.3f);
    Hold(Direction::None, 25);
    Hold(Direction::Up, 60);
    EXPECT_NEAR(Hidden(), atStart, 1);
    for (const RopeJoint* r : rig.rope) {
        if (!r->IsHidden()) {
            EXPECT_EQ(r->GetComponent<Physics::Rigidbody2D>()->bodyType, Physics::BodyType::Dynamic);
        }
    }
}

// Lowers the magnet onto the duck that lies on the ball in the cage.
TEST_F(CraneHall, TheMagnetHoldsWhatItTouchesWhileOnAndDropsEverythingWhenSwitchedOff)
{
    rig.controller->OnMagnetActivated(true);
    Hold(Direction::Right, 250);
    Hold(Direction::Down, 85);
    Hold(Direction::None, 10);
    ASSERT_EQ(rig.magnet->HeldCount(), 1u);
    const MagneticObstacle* duck = rig.obstacles.front();
    EXPECT_TRUE(rig.magnet->Holds(duck->GetGameObject()));
    Hold(Direction::Up, 50);
    const float lifted = duck->GetTransform().Position().y;
    EXPECT_GT(lifted, CraneLayout{}.obstacles.front().at.y + 1.5f) << "carried up with the hook";

    rig.controller->OnMagnetActivated(false);
    EXPECT_EQ(rig.magnet->HeldCount(), 0u);
    EXPECT_FALSE(duck->IsAttached());
    Hold(Direction::None, 50);
    EXPECT_LT(duck->GetTransform().Position().y, lifted - 1.0f) << "dropped";
    rig.controller->OnMagnetActivated(true);
    EXPECT_EQ(rig.magnet->HeldCount(), 0u) << "on again, it holds nothing until something touches it";
}

TEST_F(CraneHall, TheBallArrivingWhenTheRoomIsSolvedAlreadyPlaysNothing)
{
    rig.controller->OnSolved(true);
    rig.ball->OnFinished();
    EXPECT_EQ(solved->IsPlaying(), false);
    EXPECT_TRUE(rig.ball->Finished());
}

TEST_F(CraneHall, TheBallArrivingFirstPlaysTheSolvedEffectOnce)
{
    rig.ball->OnFinished();
    EXPECT_TRUE(solved->IsPlaying());
    solved->Stop();
    rig.ball->OnFinished();
    EXPECT_FALSE(solved->IsPlaying());
}

// The stick's way through the desk: a repeated way plays nothing and turns
// nothing new; letting go stops the gears and the shaking.
TEST(CraneStick, ARepeatedWayDoesNothingAndLettingGoStopsTheDesk)
{
    CraneScenario scenario;  // an engine to hold the desk; no room, so nothing is sent
    auto& desk = scenario.GetEngine().CreateObject("Desk");
    auto& steering = desk.AddComponent<CraneSteeringController>();
    auto& joystick = desk.CreateChild("Stick").AddComponent<CraneJoystick>();
    joystick._controller = &steering;
    auto& move = desk.CreateChild("Move").AddComponent<Effects::EffectSequence>();
    move.Add<Effects::SoundEffect>();
    int moves = 0;
    const auto counting = move.OnComplete().Subscribe([&moves] { ++moves; });
    joystick._moveJoystickFeedback = &move;
    joystick._moveClips = {"left", "right", "down", "up"};
    steering._horizontalGear = &desk.CreateChild("Gear").AddComponent<Gear>();
    auto& shake = desk.CreateChild("Shake").AddComponent<Effects::EffectSequence>();
    shake.Add<Effects::WaitEffect>(0.2f);
    auto& shaking = desk.CreateChild("Needle").AddComponent<ShakingObject>();
    shaking._shake = &shake;
    steering._shakingObjects = {&shaking};

    joystick.ChangeDirection(Direction::Right);
    joystick.ChangeDirection(Direction::Right);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(move.Find<Effects::SoundEffect>()->clip, "right") << "the clip of the way pushed";
    EXPECT_EQ(steering._horizontalGear->Turning(), -1);
    EXPECT_TRUE(shaking.IsShaking());
    joystick.ChangeDirection(Direction::None);
    EXPECT_EQ(steering._horizontalGear->Turning(), 0);
    EXPECT_FALSE(shaking.IsShaking());
    EXPECT_EQ(joystick.CurrentDirection(), Direction::None);
}

TEST(CraneStick, DragsAndKeysGiveTheWays)
{
    struct Case {
        Vec2 delta;
        Direction previous;
        Direction expected;
    };
    const Case drags[] = {
        {{5, -5}, Direction::Left, Direction::None},    // inside the 10-pixel dead zone
        {{10, 10}, Direction::Up, Direction::None},     // its edge is still inside
        {{15, 3}, Direction::None, Direction::Right},
        {{-15, 0}, Direction::None, Direction::Left},
        {{2, 15}, Direction::None, Direction::Up},
        {{0, -40}, Direction::Left, Direction::Down},
        {{15, 15}, Direction::Left, Direction::Left},   // a diagonal keeps the last way
        {{-30, 12}, Direction::Down, Direction::Down},
    };
    for (const Case& c : drags)
        EXPECT_EQ(FromDrag(c.delta, 10.0f, c.previous), c.expected) << c.delta.x << "," << c.delta.y;
    EXPECT_EQ(FromInput({1, 1}), Direction::Right) << "x wins";
    EXPECT_EQ(FromInput({-0.5f, 0}), Direction::Left);
    EXPECT_EQ(FromInput({0, -1}), Direction::Down);
    EXPECT_EQ(FromInput({0, 0}), Direction::None);
    EXPECT_EQ(VectorOf(Direction::Up).y, 1.0f);
    EXPECT_EQ(VectorOf(Direction::Left).x, -1.0f);
}

} // namespace
} // namespace Brindlecove::Level1::Magnet
