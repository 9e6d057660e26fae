// SPDX-License-Identifier: MIT
#include "schema/game_state.hpp"
#include "server/rules/final_device.hpp"
#include "server/rules/game_world.hpp"
#include "server/rules/level1.hpp"
#include "server/rules/pipes_and_valves.hpp"
#include "server/rules/uv_light.hpp"
#include "server/rules/water_physics.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;

// Drives the devices of level 1 by calling the rule functions directly on a fresh game state, with
// limits and targets read from the level data rather than written here. Some rules answer within
// the call itself; those that depend on time advance only in StepLevel1, which Run repeats. A test
// therefore sets the input, runs long enough, and reads the flags from the state. InitLevel1 must
// come first, since it prepares the level from the same data.
class DeviceRules : public testing::Test {
protected:
    void SetUp() override { InitLevel1(state.level1(), data); }
    // Fixed 50 ms steps, as the room's patch clock runs them.
    void Run(double seconds)
    {
        // Run(0.05) makes one step and Run(0.1) two. Over longer times the rounding of the sum can
        // add a step, so tests leave a margin instead of counting steps.
        for (double t = 0; t < seconds; t += 0.05) StepLevel1(state.level1(), data, progress, 0.05);
    }
    const PuzzleData& data = LevelData();
    Schema::GameState state;
    // Kept between steps, so successive Run calls in one test continue each other.
    Level1Progress progress;
};

TEST_F(DeviceRules, ValvePressureFollowsSpeedAndSolvesInsideTheBand)
{
    const auto& d = data.valvePressure;
    auto& valve = state.level1().waterValve();
    // The speed whose pressure sits in the middle of A's band.
    const double speedA = (d.targetMinA + d.targetMaxA) / 2 / d.pressurePerSpeed;
    SetValveSpeed(valve, d, Side::Ally, -speedA); // the wheel reports |speed|
    // The speed is stored as a whole number, so the fraction of the computed middle speed is cut
    // off.
    EXPECT_EQ(valve.speedA(), static_cast<int>(speedA));
    SetValveSpeed(valve, d, Side::OldDog, 1.0e6);
    // A huge input ends at the lower of 127 and the data's maximum.
    EXPECT_EQ(valve.speedB(), std::min<int>(127, static_cast<int>(d.maxSpeed)));

    Run(d.holdSeconds);
    EXPECT_FALSE(valve.solvedA()) << "the band is reached only after a while";
    Run(20.0);
    EXPECT_TRUE(valve.solvedA());
    EXPECT_GE(valve.pressureA(), d.targetMinA);
    EXPECT_LE(valve.pressureA(), d.targetMaxA);
    // Pipe water is the pressure as a rounded percentage of the maximum: half the maximum pressure
    // gives 50.
    EXPECT_EQ(valve.pipeWaterA(), std::lround(valve.pressureA() / d.maxPressure * 100));
    // Full speed overshoots B's band: never solved, pressure capped.
    EXPECT_FALSE(valve.solvedB());
    EXPECT_LE(valve.pressureB(), d.maxPressure);
    // A solved side freezes.
    const float frozen = valve.pressureA();
    SetValveSpeed(valve, d, Side::Ally, 0);
    Run(1.0);
    // Exact equality is meant: a solved side is no longer written, even with its wheel stopped.
    EXPECT_EQ(valve.pressureA(), frozen);
}

TEST_F(DeviceRules, PipesWrapRotationsWriteOwnPortalListAndSolveOnRightWater)
{
    const auto& d = data.pipesAndValves;
    auto& pipes = state.level1().pipesAndValves();
    ASSERT_EQ(pipes.valves().Count(), static_cast<std::size_t>(d.valveCount));
    // One turn more than a full round. With 4 steps, five turns go 1, 2, 3, 0, 1.
    for (int i = 0; i < d.rotationSteps + 1; ++i) RotateValve(pipes, d, 0);
    EXPECT_EQ(pipes.valves()[0].rotation(), 1);

    SetPortal(pipes, d, Side::Ally, 1, "ColorA");
    // The data decides which list each side writes, so the references are chosen the same way and
    // the checks hold for either setting.
    auto& allyList = d.allyWritesPortalsA ? pipes.portalsA() : pipes.portalsB();
    auto& oldDogList = d.allyWritesPortalsA ? pipes.portalsB() : pipes.portalsA();
    EXPECT_EQ(allyList[1], "ColorA");
    EXPECT_EQ(oldDogList[1], "");

    // The first flag picks the goal, true for A and false for B; the second says whether water is
    // there.
    SetGoalReached(pipes, true, true);
    SetWrongGoalReached(pipes, false, true);
    SetGoalReached(pipes, false, true);
    EXPECT_FALSE(pipes.solved()) << "wrong water still at goal B";
    // Clearing the wrong water is enough: the puzzle is judged again in this call, without a step.
    SetWrongGoalReached(pipes, false, false);
    EXPECT_TRUE(pipes.solved());
}

TEST_F(DeviceRules, PlatformsAreCreatedOnceAndStayInBounds)
{
    const auto& d = data.waterPhysics;
    auto& water = state.level1().waterPhysics();
    ASSERT_TRUE(AddWaterPhysicsPlatform(water, d, "p1", 10.0f, 1.0f, 2.0f));
    // Adding a known index succeeds but changes nothing: the rotation stays 10, not 99.
    ASSERT_TRUE(AddWaterPhysicsPlatform(water, d, "p1", 99.0f, 9.0f, 9.0f));
    EXPECT_FLOAT_EQ(water.platforms().Find("p1")->rotation(), 10.0f);
    ASSERT_TRUE(MoveWaterPhysicsPlatform(water, d, "p1", PlatformAxis::X, 0.5));
    // Moves are relative: 1.0 + 0.5 = 1.5.
    EXPECT_FLOAT_EQ(water.platforms().Find("p1")->positionX(), 1.5f);
    ASSERT_TRUE(MoveWaterPhysicsPlatform(water, d, "p1", PlatformAxis::Y, 1.0e6));
    EXPECT_FLOAT_EQ(water.platforms().Find("p1")->positionY(), static_cast<float>(d.positionMax));
    EXPECT_FALSE(MoveWaterPhysicsPlatform(water, d, "nope", PlatformAxis::Rotation, 1));
    // Starts at 1 because p1 already takes one place. With a limit of 8 this adds q1 to q7, and
    // the next new index is refused.
    for (int i = 1; i < d.maxPlatforms; ++i) EXPECT_TRUE(AddWaterPhysicsPlatform(water, d, "q" + std::to_string(i), 0, 0, 0));
    EXPECT_FALSE(AddWaterPhysicsPlatform(water, d, "one-too-many", 0, 0, 0));

    SetPassedWaterParticles(water, d, Side::OldDog, d.particlesToSolve - 1);
    EXPECT_FALSE(water.solvedForPlayerB());
    // The threshold itself counts as solved; one particle fewer did not.
    SetPassedWaterParticles(water, d, Side::OldDog, d.particlesToSolve);
    EXPECT_TRUE(water.solvedForPlayerB());
    EXPECT_FALSE(water.solvedForPlayerA());
}

TEST_F(DeviceRules, UvLightNeedsTheBoardThenBothHoldingLongEnough)
{
    auto& light = state.level1().uvLight();
    SetUVLightHolding(light, Side::Ally, true);
    SetUVLightHolding(light, Side::OldDog, true);
    Run(data.uvHoldSeconds + 1);
    EXPECT_FALSE(light.solved()) << "the brick board is not solved yet";
    // The holding before this point earned nothing, or the half period that follows would already
    // solve the light.
    state.level1().slider().grid().SetSolved(true);
    Run(data.uvHoldSeconds / 2);
    SetUVLightHolding(light, Side::OldDog, false);
    Run(data.uvHoldSeconds);
    EXPECT_FALSE(light.solved());
    SetUVLightHolding(light, Side::OldDog, true);
    // Time held adds up across the release. With 4 s needed, the earlier 2 s and these 2.1 s make
    // 4.1 s; the pause between them neither counts nor resets.
    Run(data.uvHoldSeconds / 2 + 0.1);
    EXPECT_TRUE(light.solved());
}

TEST_F(DeviceRules, ArmsTurnCollideOncePerContactAndSolveStages)
{
    const auto& d = data.finalDevice;
    auto& device = state.level1().finalDevice();
    // Drive the square arm towards the triangle until they meet.
    const double gapToTriangle = device.square().tiltAngle() - device.triangle().tiltAngle();
    // Arm 1 is the square. A positive gap means that it stands at the larger angle, so a negative
    // speed takes it towards the triangle.
    SetFinalDeviceArmSpeed(device, 1, gapToTriangle > 0 ? -1.0f : 1.0f);
    // Time for the whole gap plus a second, so the arm goes on pushing well after contact. A gap
    // of 30 degrees at 20 degrees per second gives 2.5 s.
    Run(std::fabs(gapToTriangle) / d.degreesPerSecond + 1.0);
    EXPECT_EQ(device.square().collisionCounter(), 1) << "one contact, one collision, however long it pushes";
    // The small allowance covers rounding in the stored angles.
    EXPECT_GE(std::fabs(device.square().tiltAngle() - device.triangle().tiltAngle()), d.minGap - 1e-3);
    SetFinalDeviceArmSpeed(device, 1, 0.0f);
    Run(0.1);
    EXPECT_FALSE(device.square().collided());

    // Place the arms on the first stage's angles: nothing until both hold.
    for (int i = 0; i < 4; ++i) Arm(device, i).SetTiltAngle(static_cast<float>(d.stage1[static_cast<std::size_t>(i)]));
    SetFinalDeviceHolding(device, d, Side::Ally, true);
    EXPECT_FALSE(device.solvedStage1());
    // The second hold checks the stage at once; no step runs before the flag is read.
    SetFinalDeviceHolding(device, d, Side::OldDog, true);
    EXPECT_TRUE(device.solvedStage1());
    EXPECT_FALSE(device.solvedStage2());
    for (int i = 0; i < 4; ++i) Arm(device, i).SetTiltAngle(static_cast<float>(d.stage2[static_cast<std::size_t>(i)]));
    // Both still hold, and setting an angle checks nothing, so it takes a step to notice the
    // second stage.
    Run(0.05);
    EXPECT_TRUE(device.solvedStage2());
}

TEST_F(DeviceRules, StartingPointsSolveEverythingBeforeThem)
{
    // False means that there was nothing to skip; the same state is then used for a later start.
    EXPECT_FALSE(ApplyStartingPoint(state.level1(), data, "Level1"));
    ASSERT_TRUE(ApplyStartingPoint(state.level1(), data, "Cutscene3"));
    const auto& level = state.level1();
    EXPECT_TRUE(level.walkieTalkie().solved());
    EXPECT_TRUE(level.doorKnock().solved1() && level.doorKnock().solved2());
    EXPECT_TRUE(level.pipesAndValves().solved());
    EXPECT_TRUE(level.catMouse().solved());
    // The slider and the final device come after Cutscene3, so they must stay open for play.
    EXPECT_FALSE(level.slider().grid().solved());
    EXPECT_FALSE(level.finalDevice().solvedStage1());
}

TEST_F(DeviceRules, KnocksCountPerSenderAndLocationsPerSide)
{
    auto& world = state.gameWorld();
    PlayerKnocked(world, Side::Ally);
    PlayerKnocked(world, Side::Ally);
    PlayerKnocked(world, Side::OldDog);
    EXPECT_EQ(world.playerKnock().knockA(), 2);
    EXPECT_EQ(world.playerKnock().knockB(), 1);
    // Takes the count to 201 knocks, past 127; a signed 8-bit counter that wrapped would show -55.
    for (int i = 0; i < 200; ++i) PlayerKnocked(world, Side::OldDog);
    EXPECT_GT(world.playerKnock().knockB(), 0) << "a counter never wraps to a negative value";
    SetPlayerLocation(world, Side::OldDog, 6);
    // OldDog's place goes to the second field, and the first keeps its 0.
    EXPECT_EQ(world.playerLocation().location2(), 6);
    EXPECT_EQ(world.playerLocation().location1(), 0);
}

} // namespace
} // namespace Brindlecove::Server::Rules
