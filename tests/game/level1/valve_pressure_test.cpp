// SPDX-License-Identifier: MIT
#include "game/level1/valve_pressure/manager.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "game/level1/valve_pressure/gauge.hpp"
#include "game/level1/valve_pressure/knob.hpp"
#include "game/level1/valve_pressure/safe_water_flow.hpp"
#include "schema/game_state.hpp"
#include "server/rules/puzzle_data.hpp"
#include "tests/game/level1/game_room_fixture.hpp"
#include "tests/game/level1/pointer_driver.hpp"

namespace Brindlecove::Level1::ValvePressure {
namespace {

using Core::Vec2;
using Testing::GameRoomFixture;
using Testing::PointerDriver;

// The tests take bands and rates from the rules' default data, so the expected speeds follow a
// change there without edits here.
const Server::Rules::ValvePressureData& Data() { return Server::Rules::DefaultPuzzleData().valvePressure; }

// The water wall's valve as the scene builds it: the wheel with its
// shadow, both gauges, the two dials and the side pipe.
struct ValveProp {
    // The subscriptions below capture this prop's address, so it must not be moved or copied once
    // built; the fixture keeps it behind a unique_ptr.
    Core::GameObject* root = nullptr;
    Core::GameObject* wheelObject = nullptr;
    Knob* wheel = nullptr;
    Gauge* gauges[2]{};
    Manager* manager = nullptr;
    SafeWaterFlow* pipe = nullptr;
    // Counted when a sequence completes. The solved sequences hold no effects, so completing
    // stands for having been played.
    int solvedPlays = 0, gaugeSolvedPlays[2]{};
    Core::Subscription counting[3];
    Vec2 centre{-2.0f, -1.0f};

    // The root starts inactive and is switched on in the last step, so the components wake with
    // their fields already filled.
    ValveProp(Core::Engine& engine, bool localIsA)
    {
        root = &engine.CreateObject("WaterValve", false);
        wheelObject = &root->CreateChild("Wheel");
        // The root stays at its default place, so this local position also serves as the centre
        // the pointer circles around.
        wheelObject->GetTransform().SetLocalPosition(centre);
        auto& target = wheelObject->AddComponent<Input::PointerTarget>();
        target.shape = Input::PointerTarget::Shape::Circle;
        // Wider than the circle of radius 1.0 that the pointer follows, so a whole turn stays on
        // the target.
        target.radius = 1.2f;
        wheel = &wheelObject->AddComponent<Knob>();
        wheel->_valveShadow = &root->CreateChild("Shadow");
        for (int i = 0; i < 2; ++i) {
            auto& g = root->CreateChild(i == 0 ? "GaugeA" : "GaugeB");
            gauges[i] = &g.AddComponent<Gauge>();
            gauges[i]->_gaugeType = i == 0 ? GaugeType::A : GaugeType::B;
            gauges[i]->_needle = &g.CreateChild("Needle");
            auto& feedback = g.AddComponent<Effects::EffectSequence>();
            counting[i] = feedback.OnComplete().Subscribe([this, i] { ++gaugeSolvedPlays[i]; });
            gauges[i]->_solvedFeedback = &feedback;
        }
        manager = &root->AddComponent<Manager>();
        auto& solved = root->CreateChild("Solved").AddComponent<Effects::EffectSequence>();
        counting[2] = solved.OnComplete().Subscribe([this] { ++solvedPlays; });
        manager->_solvedFeedback = &solved;
        for (int i = 0; i < 2; ++i) {
            auto& dial = root->CreateChild(i == 0 ? "DialA" : "DialB");
            auto& sequence = dial.AddComponent<Effects::EffectSequence>();
            // The dials need a real tween, aimed at the dial itself, because the manager turns
            // them through it; the solved sequences stay empty and are there for counting.
            sequence.Add<Effects::RotationTween>().target = Core::Handle<Core::GameObject>(&dial);
            (i == 0 ? manager->_playerAGaugeFeedback : manager->_playerBGaugeFeedback) = &sequence;
        }
        auto& pipeObject = root->CreateChild("SidePipe");
        pipe = &pipeObject.AddComponent<SafeWaterFlow>();
        // The side pipe is given to the local side, so solving that side is what should fill it.
        pipe->_playerAPipe = localIsA;
        pipe->_fill = &pipeObject.CreateChild("Fill");
        // Created inactive, so finding it active later shows that the flow switched it on.
        pipe->_waterFlowBackgroundAudioSource = &pipeObject.CreateChild("Sound", false);
        root->SetActive(true);
    }
};

class ValvePressureRoom : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {
protected:
    PointerDriver pointer{harness.GetEngine()};
    // Destroyed before the base fixture's harness, as derived members go first, so the
    // subscriptions end while the engine still exists.
    std::unique_ptr<ValveProp> valve;
    // Kept between calls so that pressing, turning and releasing continue from one spot; a jump of
    // the pointer would count as turning.
    float pointerAngle = 90.0f;

    [[nodiscard]] bool LocalIsA() const { return GetParam() == Detective::Ally; }
    void OpenWithValve()
    {
        // The room is opened before the valve is built, so the components find a connected client
        // when they wake, and the few frames after let them take the first state.
        Open(GetParam());
        valve = std::make_unique<ValveProp>(harness.GetEngine(), LocalIsA());
        harness.PumpFrames(3);
    }
    // Reads the partner's copy of the state, so a local speed seen here has gone to the server and
    // come back out to the other client.
    [[nodiscard]] const Schema::WaterValve& ServerValve() { return PartnerState().level1().waterValve(); }
    [[nodiscard]] int ServerSpeed(bool a) { return a ? ServerValve().speedA() : ServerValve().speedB(); }
    [[nodiscard]] bool ServerSolved(bool a) { return a ? ServerValve().solvedA() : ServerValve().solvedB(); }

    // The wheel held by the pointer: pressed on its rim, turned clockwise
    // (negative: counter-clockwise) at `turnsPerSecond`. The server steps on
    // the real clock, so the manual clock follows real time here, at about 60 frames a second.
    void Grab()
    {
        pointer.Down(PointerDriver::OnCircle(valve->centre, 1.0f, pointerAngle));
    }
    // Turns the wheel in small steps until the condition holds, and returns false when the real
    // time runs out first. Tests also pass a condition that should not come true, to turn for a
    // fixed time and expect false.
    bool TurnUntil(float turnsPerSecond, const std::function<bool()>& until, double realSeconds)
    {
        auto last = std::chrono::steady_clock::now();
        const auto end = last + std::chrono::duration<double>(realSeconds);
        while (std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            const auto now = std::chrono::steady_clock::now();
            // Measured, not assumed, because a sleep may last longer than asked; a fixed step
            // would then turn the wheel slower than intended.
            const double dt = std::chrono::duration<double>(now - last).count();
            last = now;
            // Clockwise lowers the angle. At 1.5 turns per second and a frame of 0.016 s, the
            // pointer moves 1.5 x 360 x 0.016 = 8.64 degrees.
            pointerAngle -= static_cast<float>(turnsPerSecond * 360.0 * dt);
            // The pointer moves before the clock does, so the steps run inside Advance already see
            // the new angle.
            pointer.Move(PointerDriver::OnCircle(valve->centre, 1.0f, pointerAngle));
            harness.Advance(dt);
            if (until()) return true;
        }
        return false;
    }
    void Release() { pointer.Up(PointerDriver::OnCircle(valve->centre, 1.0f, pointerAngle)); }
    // A speed in the middle of a side's band: speed = 1.2 x degrees per 20 ms step.
    static float BandTurnsPerSecond(bool a)
    {
        // Aiming at the middle of the band leaves the most room on both sides for the unevenness
        // of real frames.
        const double pressure = a ? (Data().targetMinA + Data().targetMaxA) / 2 : (Data().targetMinB + Data().targetMaxB) / 2;
        // Half a unit above a whole speed keeps small jitter from changing the whole part. A
        // middle that gives 12.3 becomes 12.5, which is 12.5 / 1.2 / 0.02 / 360, or about 1.45
        // turns per second.
        const double speed = std::floor(pressure / Data().pressurePerSpeed) + 0.5;
        return static_cast<float>(speed / 1.2 / 0.02 / 360.0);
    }
};

// Follows one side from the first speed the server receives to the solved state, then keeps
// turning to show that the wheel has gone quiet.
TEST_P(ValvePressureRoom, TurningInTheBandSolvesTheLocalSideAndThenNothingMoreIsSent)
{
    OpenWithValve();
    const bool a = LocalIsA();
    Grab();
    const float turns = BandTurnsPerSecond(a);
    // The whole speed that belongs to the same band middle, without the added half; the check
    // below allows one unit either way for uneven frames.
    const int expected = static_cast<int>(std::floor((a ? Data().targetMinA + Data().targetMaxA : Data().targetMinB + Data().targetMaxB) / 2 / Data().pressurePerSpeed));
    // Waiting for a first speed separately tells a wheel that sends nothing apart from a pressure
    // that never settles in the band.
    ASSERT_TRUE(TurnUntil(turns, [&] { return ServerSpeed(a) > 0; }, 5.0)) << "no speed reached the server";
    ASSERT_TRUE(TurnUntil(turns, [&] { return valve->manager->Solved(); }, 15.0))
        << "speed " << ServerSpeed(a) << " pressure " << (a ? ServerValve().pressureA() : ServerValve().pressureB());
    EXPECT_NEAR(ServerSpeed(a), expected, 1) << turns << " turns per second";
    EXPECT_FALSE(ServerSolved(!a)) << "the partner never turned";
    EXPECT_EQ(valve->solvedPlays, 1);
    EXPECT_EQ(valve->gaugeSolvedPlays[a ? 0 : 1], 1);
    EXPECT_EQ(valve->gaugeSolvedPlays[a ? 1 : 0], 0);
    EXPECT_TRUE(valve->gauges[a ? 0 : 1]->Solved());

    // Solved: the needle stays, the side pipe is full and its sound on, and
    // a wheel spun twice as fast reports nothing.
    const float needle = valve->gauges[a ? 0 : 1]->NeedleAngle();
    const int synced = valve->wheel->LastSyncedSpeed();
    // The condition is never true, so this turns for the full 1.5 s and the false result is the
    // expected one.
    EXPECT_FALSE(TurnUntil(turns * 2, [] { return false; }, 1.5));
    Release();
    EXPECT_EQ(valve->wheel->LastSyncedSpeed(), synced);
    EXPECT_FLOAT_EQ(valve->gauges[a ? 0 : 1]->NeedleAngle(), needle);
    EXPECT_FLOAT_EQ(valve->pipe->FillFromEnd(), 1.0f);
    EXPECT_TRUE(valve->pipe->_waterFlowBackgroundAudioSource->ActiveSelf());
    EXPECT_EQ(valve->solvedPlays, 1);
}

// Hiding the wheel stops its updates, so the closing zero has to be sent by the deactivation
// itself.
TEST_P(ValvePressureRoom, AWheelPutAwayMidTurnReportsZero)
{
    OpenWithValve();
    const bool a = LocalIsA();
    Grab();
    // A speed above zero must be on the server first, or the zero checked at the end would prove
    // nothing.
    ASSERT_TRUE(TurnUntil(BandTurnsPerSecond(a), [&] { return ServerSpeed(a) > 0; }, 5.0));
    // The close-up shuts with the wheel still turning: the server must not
    // keep driving the pressure from the last speed.
    valve->wheelObject->SetActive(false);
    // The pointer neither moves nor lets go after the wheel is hidden, so a release cannot be the
    // cause of this zero.
    EXPECT_TRUE(PumpUntil([&] { return ServerSpeed(a) == 0; })) << "the server kept speed " << ServerSpeed(a);
}

TEST_P(ValvePressureRoom, CounterClockwiseTurnsReportNothing)
{
    OpenWithValve();
    const bool a = LocalIsA();
    Grab();
    // The condition describes the failure: one nonzero report would end the turning early with
    // true.
    EXPECT_FALSE(TurnUntil(-BandTurnsPerSecond(a), [&] { return valve->wheel->LastSyncedSpeed() != 0; }, 1.5));
    Release();
    // Twelve frames of 1/60 s make 0.2 s, which is ten steps of 20 ms, long enough for samples of
    // rest to replace those of the turning.
    for (int i = 0; i < 12; ++i) harness.Advance(1.0 / 60); // ten physics steps of stillness
    EXPECT_GE(valve->wheel->SampleCount(), 9u) << "a wheel standing still is sampled as 0";
    EXPECT_EQ(valve->wheel->Speed(), 0);
    EXPECT_EQ(ServerSpeed(a), 0);
}

// The local wheel is never touched, so whatever the gauge and dial show can have come from the
// room's state alone.
TEST_P(ValvePressureRoom, GaugesAndDialsFollowThePartnersPressure)
{
    OpenWithValve();
    const bool partnerA = !LocalIsA();
    PartnerSend("SetValveSpeedCommand", Rooms::Payload().Set("speed", 12.0f).Set("isPlayerA", partnerA));
    const auto partnerPressure = [&] { return partnerA ? LocalState().level1().waterValve().pressureA() : LocalState().level1().waterValve().pressureB(); };
    ASSERT_TRUE(PumpUntil([&] { return partnerPressure() > 5.0f; }));
    auto* gauge = valve->gauges[partnerA ? 0 : 1];
    // No frame runs between this and the two checks, so pressure and destinations belong to the
    // same state and can be compared exactly.
    const float destination = Gauge::AngleFor(partnerPressure());
    EXPECT_FLOAT_EQ(gauge->Destination(), destination);
    EXPECT_FLOAT_EQ(valve->manager->DialAngle(partnerA), destination);
    // Eased: part of the way after one frame, all of it within a second.
    const float before = gauge->NeedleAngle();
    // Zero stops the partner's drive. The needle's angle was read before, so that the next frame's
    // movement can be judged against it.
    PartnerSend("SetValveSpeedCommand", Rooms::Payload().Set("speed", 0.0f).Set("isPlayerA", partnerA));
    harness.Advance(1.0 / 60);
    const float target = gauge->Destination();
    // With a degree or less left to travel, a single eased frame could land too close to the
    // target to tell apart, so the check is skipped then.
    if (std::fabs(target - before) > 1.0f) {
        EXPECT_NE(gauge->NeedleAngle(), target);
    }
    for (int i = 0; i < 90; ++i) harness.Advance(1.0 / 60);
    EXPECT_NEAR(gauge->NeedleAngle(), gauge->Destination(), 0.5f);
    // The scale runs from 0 down to a negative maximum, which is why the upper limit is 0 and the
    // lower one is the maximum angle.
    EXPECT_LE(gauge->NeedleAngle(), 0.0f);
    EXPECT_GE(gauge->NeedleAngle(), Gauge::_maxGaugeAngle) << "the needle stays on its scale";
}

// Running as both detectives makes each of the two sides the local one once.
INSTANTIATE_TEST_SUITE_P(BothDetectives, ValvePressureRoom, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Level1::ValvePressure
