// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/physics/physics2d.hpp"
#include "game/level1/props/rotation_knob.hpp"
#include "game/level1/props/slider_knob.hpp"
#include "game/level1/water_platforms/moving_platform.hpp"
#include "game/level1/water_platforms/particle.hpp"
#include "game/level1/water_platforms/particles_pool.hpp"
#include "game/level1/water_platforms/rig.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "tests/game/level1/game_room_fixture.hpp"
#include "tests/game/level1/pointer_driver.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::Level1::Water::Physics {
namespace {

using Core::Vec2;
using Testing::GameRoomFixture;
using Testing::PointerDriver;

const Schema::Data::PuzzleData& Data() { return Schema::Data::DefaultPuzzleData(); }
// Built anew on each call, so a test may change its copy, as DropAreas does, without touching the
// data behind it.
SettingsSO Settings() { return SettingsSO::FromData(Data().waterPhysics); }

// Every platform tilted down to the right: the drops roll from one to the
// next into the finish (the puzzle's answer, from the data).
RigLayout SolvedLayout() { return AnswerLayout(RigLayout{}); }

void Steps(TestSupport::ClientHarness& harness, int steps)
{
    // At 0.02 s a step, 50 steps are one second and the 600 of a Pour run are 12 s.
    for (int i = 0; i < steps; ++i) harness.Advance(0.02);
}

// ---- Offline: the drops, the pool, the areas --------------------------------

struct PourRun {
    std::uint64_t hash = 0;
    int finished = 0;
    int inFlight = 0;
    int created = 0;
};

// Each run gets its own harness, so nothing is carried over from the run before and the hashes of
// two runs can be compared. The results are copied out before the harness is destroyed.
PourRun Pour(const RigLayout& layout, int steps)
{
    TestSupport::ClientHarness harness;
    Rig rig = BuildRig(harness.GetEngine().CreateObject("Wall"), layout, Settings(), false, {}, {});
    rig.root->SetActive(true);
    harness.Advance(0.02);
    rig.manager->StartPour();
    Steps(harness, steps);
    return {Brindlecove::Physics::Physics2D::Current().World().StateHash(), rig.manager->FinishedParticles(),
            rig.pool->InFlight(), rig.pool->TotalParticlesNumber()};
}

TEST(WaterDrops, TheSameInputsPourTheSameDrops)
{
    const PourRun first = Pour(SolvedLayout(), 600);
    const PourRun second = Pour(SolvedLayout(), 600);
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.finished, second.finished);
    EXPECT_EQ(first.inFlight, second.inFlight);
    // Without a drop made, two empty runs would match as well.
    EXPECT_GT(first.created, 0);
    // Another layout is another run.
    EXPECT_NE(Pour(RigLayout{}, 600).hash, first.hash);
}

TEST(WaterDrops, TheAnswerLayoutFillsTheFinishAndTheStartLayoutDoesNot)
{
    // 12 s of pour: three count periods.
    const PourRun solved = Pour(SolvedLayout(), 600);
    const PourRun start = Pour(RigLayout{}, 600);
    // _spawningSpeed divides the time, so it acts as seconds per drop: at 0.05 a 12 s pour is
    // about 240 drops, of which more than 120 must finish on the answer layout and fewer than 24
    // on the start layout.
    const double drops = 12.0 / Settings()._spawningSpeed;
    EXPECT_GT(solved.finished, drops * 0.5) << "of about " << drops << " drops";
    EXPECT_LT(start.finished, drops * 0.1);
    EXPECT_LE(solved.created, Settings()._maxParticlesInPool);
}

TEST(WaterDrops, APoolAtItsLimitWaitsUntilADropComesBack)
{
    TestSupport::ClientHarness harness;
    auto& object = harness.GetEngine().CreateObject("Pool");
    auto& pool = object.AddComponent<ParticlesPool>();
    int made = 0;
    pool._template = [&](Core::GameObject& idle) -> Particle& {
        ++made;
        return idle.CreateChild("Drop", false).AddComponent<Particle>();
    };
    int finishes = 0;
    pool.Initialize(2, [&] { ++finishes; });
    Particle* a = pool.GetParticle();
    Particle* b = pool.GetParticle();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(pool.ParticleAvailable());
    EXPECT_EQ(pool.GetParticle(), nullptr);
    pool.ReturnParticle(*a);
    EXPECT_TRUE(pool.ParticleAvailable());
    EXPECT_EQ(pool.GetParticle(), a) << "the most recently returned drop first";
    EXPECT_EQ(made, 2);
    // FinishAction runs the callback given to Initialize. The count goes from 0 to 1 here, so the
    // plain ReturnParticle above did not count as a finish.
    a->FinishAction();
    EXPECT_EQ(finishes, 1);
}

// A drop in a box of areas, to see which area takes it.
class DropAreas : public ::testing::Test {
protected:
    // Declared before rig so that it outlives it: members are destroyed in reverse order, and rig
    // points at objects of this engine.
    TestSupport::ClientHarness harness;
    Rig rig;
    void SetUp() override
    {
        RigLayout layout;
        // With no platforms the drop falls straight from y = 2 through the field at y = 1 to the
        // finish at y = -1. The finish is 3 wide so that a drop pushed sideways still meets it.
        layout.platforms.clear();
        layout.spout = {0.0f, 2.0f};
        layout.finishAt = {0.0f, -1.0f};
        layout.finishSize = {3.0f, 0.3f};
        layout.forceFieldAt = {0.0f, 1.0f};
        layout.forceFieldSize = {1.0f, 0.4f};
        layout.forceFieldAngle = 90.0f;  // pushes towards -x
        SettingsSO settings = Settings();
        // One drop at a time lets the test follow a single object, and the long life keeps it from
        // expiring before it lands.
        settings._maxParticlesInPool = 1;
        settings._particleLifeTime = 100.0f;
        rig = BuildRig(harness.GetEngine().CreateObject("Wall"), layout, settings, false, {}, {});
        rig.root->SetActive(true);
        harness.Advance(0.02);
    }
};

TEST_F(DropAreas, AFieldPushesOnlyWhileInsideAndAFinishCountsOnce)
{
    rig.manager->StartPour();
    harness.Advance(0.02);
    ASSERT_EQ(rig.pool->InFlight(), 1);
    auto* drop = rig.spout->FindChild("Drop")->GetComponent<Particle>();
    ASSERT_NE(drop, nullptr);
    bool pushed = false;
    for (int i = 0; i < 200 && drop->IsLive(); ++i) {
        harness.Advance(0.02);
        pushed = pushed || drop->AddedForce() != 0.0f;
        // Live is tested again because the step above may have finished the drop. Below y = 0.5 it
        // has left the field centred on y = 1, so a force still set there would be a push that was
        // not taken back.
        if (drop->IsLive() && drop->GetGameObject().GetTransform().Position().y < 0.5f) {
            EXPECT_EQ(drop->AddedForce(), 0.0f) << "left the field, still pushed";
        }
    }
    EXPECT_TRUE(pushed);
    const float x = drop->GetGameObject().GetTransform().Position().x;
    EXPECT_FALSE(drop->IsLive());
    EXPECT_LT(x, 0.0f) << "pushed towards -x";
    EXPECT_EQ(rig.manager->FinishedParticles(), 1);
    EXPECT_EQ(rig.pool->InFlight(), 0) << "back in the pool";
    // The same drop again: it starts without the old push.
    harness.Advance(0.2);
    // The pool holds a single drop, so the one now in flight is the object that drop already
    // points to.
    ASSERT_EQ(rig.pool->InFlight(), 1);
    EXPECT_EQ(drop->AddedForce(), 0.0f);
}

TEST(MovingPlatform, FractionsAreClampedToTheMarkers)
{
    const Vec2 lo{-1, 2}, hi{1, 4};
    // x is -1 + 0.5 * 2 = 0 and y is 2 + 0.25 * 2 = 2.5.
    const Vec2 mid = MovingPlatform::GetMovePosition({0.5f, 0.25f}, lo, hi);
    EXPECT_FLOAT_EQ(mid.x, 0.0f);
    EXPECT_FLOAT_EQ(mid.y, 2.5f);
    // The fraction 1.5 is held at 1 and -3 at 0, which gives the corner x = 1, y = 2.
    const Vec2 past = MovingPlatform::GetMovePosition({1.5f, -3.0f}, lo, hi);
    EXPECT_FLOAT_EQ(past.x, 1.0f);
    EXPECT_FLOAT_EQ(past.y, 2.0f);
    EXPECT_FLOAT_EQ(MovingPlatform::GetPercentValue(0.5f, -1, 1), 0.75f);
}

// ---- In a room ----------------------------------------------------------------

class WaterPlatformsRoom : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {
protected:
    PointerDriver pointer{harness.GetEngine()};
    Rig rig;
    [[nodiscard]] bool LocalIsA() const { return GetParam() == Detective::Ally; }
    void BuildRigNow(const RigLayout& layout = RigLayout{})
    {
        rig = BuildRig(harness.GetEngine().CreateObject("Wall"), layout, Settings(), true, {4.0f, 0.0f}, {});
        rig.root->SetActive(true);
    }
    // Read from the partner's copy of the state, so a local change found here has left this client
    // and gone through the server.
    Schema::WaterPhysics& ServerWater() { return PartnerState().level1().waterPhysics(); }
    bool ValveSolved() { auto& v = LocalState().level1().waterValve(); return LocalIsA() ? v.solvedA() : v.solvedB(); }
    // The local side's valve turned into its band from this client, on the server's real clock.
    bool SolveLocalValve()
    {
        const auto& vp = Data().valvePressure;
        const double pressure = LocalIsA() ? (vp.targetMinA + vp.targetMaxA) / 2 : (vp.targetMinB + vp.targetMaxB) / 2;
        // Rounded down to a whole speed: a middle of 50 at 3 per speed gives 16, or a pressure of
        // 48, which must still lie in the band.
        Network::Send(Schema::Messages::SetValveSpeed{.speed = std::floor(pressure / vp.pressurePerSpeed)});
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        // Real time has to pass here because the server runs on its own clock; advancing the
        // harness alone would not move the pressure. On timeout the function returns false and the
        // caller asserts.
        while (std::chrono::steady_clock::now() < end) {
            harness.PumpFrames(1);
            if (ValveSolved()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_P(WaterPlatformsRoom, NoWaterUntilTheLocalValveIsSolvedThenItPoursAndIsCounted)
{
    Open(GetParam());
    BuildRigNow(SolvedLayout());
    harness.PumpFrames(5);
    Steps(harness, 50);
    EXPECT_FALSE(rig.manager->Pouring());
    EXPECT_EQ(rig.pool->TotalParticlesNumber(), 0);
    ASSERT_TRUE(SolveLocalValve());
    ASSERT_TRUE(PumpUntil([&] { return rig.manager->Pouring(); })) << "the valve's flag starts the pour";
    // Two count periods of pour on the answer layout: the side is solved.
    const int steps = static_cast<int>(std::ceil(2 * Settings()._checkPassedParticlesPeriod / 0.02)) + 10;
    // At a count period of 4 s this is 2 * 4 / 0.02 + 10 = 410 steps, the ten extra carrying the
    // run past the second count.
    Steps(harness, steps);
    const int passed = LocalIsA() ? ServerWater().passedParticlesA() : ServerWater().passedParticlesB();
    ASSERT_TRUE(PumpUntil([&] { return rig.manager->Solved(); }))
        << "passed " << passed << " of " << Data().waterPhysics.particlesToSolve << " needed";
    EXPECT_TRUE(LocalIsA() ? ServerWater().solvedForPlayerA() : ServerWater().solvedForPlayerB());
    EXPECT_FALSE(LocalIsA() ? ServerWater().solvedForPlayerB() : ServerWater().solvedForPlayerA());
    EXPECT_GE(rig.manager->Reports(), 3) << "one at once and one each period";
}

TEST_P(WaterPlatformsRoom, AValveSolvedBeforeTheConnectionPoursAtConnection)
{
    OpenPartnerOnly(Other(GetParam()));
    // A room that starts at Cutscene3 has both valves solved.
    PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", std::string("Cutscene3")));
    ASSERT_TRUE(PumpUntil([&] { return PartnerState().level1().waterValve().solvedA(); }));
    BuildRigNow();
    Steps(harness, 10);
    EXPECT_FALSE(rig.manager->Pouring()) << "no room yet";
    // The valves were solved before this client joined, so no later change arrives to react to:
    // the pour has to start from the state received on joining.
    JoinLocal(GetParam());
    ASSERT_TRUE(PumpUntil([&] { return rig.manager->Pouring(); }));
    Steps(harness, 30);
    EXPECT_GT(rig.pool->InFlight(), 0);
}

TEST_P(WaterPlatformsRoom, TheLayoutIsSharedAndAPartnersChangeAnimatesHere)
{
    RigLayout layout;
    layout.platforms[1].angle = 270.0f;  // past 180: the room keeps it as -90
    layout.platforms[2].angle = 181.0f;
    Open(GetParam());
    BuildRigNow(layout);
    ASSERT_TRUE(PumpUntil([&] { return ServerWater().platforms().Count() == layout.platforms.size(); }))
        << "a platform tilted past 180 degrees must register";
    EXPECT_FLOAT_EQ(ServerWater().platforms().Find("p2")->rotation(), -90.0f);
    EXPECT_FLOAT_EQ(ServerWater().platforms().Find("p3")->rotation(), -179.0f);
    EXPECT_NEAR(ServerWater().platforms().Find("p1")->positionX(), 0.5f, 1e-5f);

    // The partner turns p1 by 30 degrees and slides it right by 0.25.
    PartnerSend("RotateWaterPhysicsPlatformCommand", Rooms::Payload().Set("index", std::string("p1")).Set("change", 30.0f));
    // Both commands carry a change, not a position: p1 goes from 0.5 to 0.5 + 0.25 = 0.75. The
    // wait below asks for more than 0.7, which the old value cannot meet.
    PartnerSend("MoveXWaterPhysicsPlatformCommand", Rooms::Payload().Set("index", std::string("p1")).Set("change", 0.25f));
    auto* p1 = rig.platforms[0];
    ASSERT_TRUE(PumpUntil([&] { return LocalState().level1().waterPhysics().platforms().Find("p1")->positionX() > 0.7f; }));
    // A third of the move time leaves the platform between the old place and the new one. The ten
    // fifths further down add two whole move times, enough to end the move.
    harness.Advance(Settings()._platformMoveTime / 3);
    EXPECT_TRUE(p1->IsAnimating());
    EXPECT_GT(p1->X(), 0.5f);
    EXPECT_LT(p1->X(), 0.75f);
    for (int i = 0; i < 10; ++i) harness.Advance(Settings()._platformMoveTime / 5);
    EXPECT_FALSE(p1->IsAnimating());
    EXPECT_NEAR(p1->X(), 0.75f, 1e-4f);
    EXPECT_NEAR(p1->Angle(), layout.platforms[0].angle + 30.0f, 1e-3f);
    EXPECT_NEAR(p1->_rotationKnob->NormalizedAngle(), layout.platforms[0].angle + 30.0f, 1e-3f);
    EXPECT_NEAR(p1->_horizontalSlider->Percent(), 0.75f, 1e-4f);
}

TEST_P(WaterPlatformsRoom, ALocalDragMovesAtOnceAndSendsTheChangeOnRelease)
{
    Open(GetParam());
    BuildRigNow();
    ASSERT_TRUE(PumpUntil([&] { return ServerWater().platforms().Count() == 3; }));
    harness.PumpFrames(3);
    auto* p2 = rig.platforms[1];
    auto& knob = p2->_verticalSlider->GetGameObject();
    const Vec2 from = knob.GetTransform().Position();
    // Half the rail up (the rail is 0.9 long): a quarter of the travel... to the top marker.
    pointer.Down(from);
    // The ten moves add up to 0.5, more than half of the 0.9 rail, so a knob that starts in the
    // middle runs into the top and the platform's fraction stops at 1.
    for (int i = 1; i <= 10; ++i) pointer.Move({from.x, from.y + 0.05f * static_cast<float>(i)});
    const float during = p2->Y();
    pointer.Up({from.x, from.y + 0.5f});
    EXPECT_NEAR(during, 1.0f, 1e-4f) << "the platform follows the knob during the drag";
    ASSERT_TRUE(PumpUntil([&] { return ServerWater().platforms().Find("p2")->positionY() > 0.9f; }));
    harness.Advance(0.05);
    EXPECT_FALSE(p2->IsAnimating()) << "already there: the room's value does not move it again";
    EXPECT_NEAR(p2->Y(), 1.0f, 1e-4f);

    // The dial: a quarter turn clockwise by the pointer.
    auto& dial = p2->_rotationKnob->GetGameObject();
    const Vec2 c = dial.GetTransform().Position();
    float a = 90.0f;
    pointer.Down(PointerDriver::OnCircle(c, 0.35f, a));
    // The pointer starts at the top of the dial, at 90 degrees, and goes down by 30 * 3 = 90 to 0,
    // which is clockwise.
    for (int i = 0; i < 30; ++i) pointer.Move(PointerDriver::OnCircle(c, 0.35f, a -= 3.0f));
    pointer.Up(PointerDriver::OnCircle(c, 0.35f, a));
    // The turn is taken from the knob's own drag angles, not from the pointer's 90 degrees, as
    // part of the pointer's path may pass before the drag takes hold. The -60 bound allows for
    // that.
    const float turned = p2->_rotationKnob->currentDragAngle - p2->_rotationKnob->startDragAngle;
    EXPECT_LT(turned, -60.0f);
    // The start angle plus the turn is wrapped the way the room keeps it, within 180 degrees
    // either way.
    const float expected = static_cast<float>(General::RotationKnob::WrapSigned(RigLayout{}.platforms[1].angle + turned));
    ASSERT_TRUE(PumpUntil([&] { return std::fabs(ServerWater().platforms().Find("p2")->rotation() - expected) < 1e-3f; }))
        << ServerWater().platforms().Find("p2")->rotation() << " vs " << expected;
}

INSTANTIATE_TEST_SUITE_P(BothDetectives, WaterPlatformsRoom, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Level1::Water::Physics
