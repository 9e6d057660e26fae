// SPDX-License-Identifier: MIT
// The cell sink's water against the real game server on loopback: dry, drips
// once both valve pressures are right, a stream once the pipes are solved, and
// SINK awarded once, on the first press after all three locks are open.
#include "game/level1/water_network/sink.hpp"

#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "schema/messages/game_messages.hpp"
#include "tests/game/level1/game_room_fixture.hpp"

namespace Brindlecove::Level1::WaterNetwork {
namespace {

namespace M = Schema::Messages;
using Testing::GameRoomFixture;

// Each test brings the room into the state it needs and only then calls Build, because what the
// sink does on starting depends on the locks. The hooks only count, so sounds and awards can be
// checked as numbers.
class SinkRoom : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {
protected:
    void Build()
    {
        // The object stays inactive until the hooks and the stream are set, so the sink does not
        // start up without them.
        auto& object = harness.GetEngine().CreateObject("Sink", false);
        sink = &object.AddComponent<Sink>();
        sink->_knobSound = [this] { ++knobs; };
        sink->_dripSound = [this] { ++drips; };
        sink->_unlockAchievement = [this] { ++unlocks; };
        auto& stream = object.CreateChild("Stream", false);
        sink->_stream = &stream;
        object.SetActive(true);
        harness.PumpFrames(2);
    }
    void Wait(double seconds)
    {
        // Small steps let timed events such as single drops fall in separate updates, and the wait
        // can run over by up to one step.
        for (double t = 0; t < seconds; t += 0.05) harness.Advance(0.05);
    }
    bool Ally() const { return GetParam() == Detective::Ally; }

    Sink* sink = nullptr;
    int knobs = 0, drips = 0, unlocks = 0;
};

TEST_P(SinkRoom, DryThenDripsOnceBothValvePressuresAreRight)
{
    Open(GetParam());
    Build();
    sink->PressTap();
    Wait(1.0);
    EXPECT_EQ(knobs, 1);
    EXPECT_EQ(drips, 0) << "with neither valve side solved the tap gives only its sound";
    EXPECT_EQ(sink->Shown(), Sink::Water::None);

    const auto& vp = Schema::Data::DefaultPuzzleData().valvePressure;
    // The middle of the target range is turned back into a speed, which leaves room on both sides.
    // A range of 40 to 60 at 2 per unit of speed would give 25.
    const double a = (vp.targetMinA + vp.targetMaxA) / 2 / vp.pressurePerSpeed;
    const double b = (vp.targetMinB + vp.targetMaxB) / 2 / vp.pressurePerSpeed;
    Network::Send(M::SetValveSpeed{.speed = Ally() ? a : b});
    // Ally works side A and OldDog side B, so the partner sends whichever speed the local player
    // did not, with the flag for the other side.
    PartnerSend(M::SetValveSpeed::Name, M::Encode(M::SetValveSpeed{.speed = Ally() ? b : a, .isPlayerA = !Ally()}, !Ally()));
    ASSERT_TRUE(harness.PumpUntil(
        [&] {
            // The condition moves the clock on itself each time it is tested, and the state is
            // read afresh after that.
            harness.Advance(0.05);
            const auto& w = LocalState().level1().waterValve();
            return w.solvedA() && w.solvedB();
        },
        30.0));
    sink->PressTap();
    harness.Advance(0.05);
    EXPECT_EQ(sink->Shown(), Sink::Water::Drips);
    // The extra second leaves time for the last drop to land, since a drop counts only then.
    Wait(Sink::DropsPerPlay * Sink::DropInterval + 1.0);
    EXPECT_EQ(drips, Sink::DropsPerPlay) << "each drop is heard as it lands";
    EXPECT_EQ(sink->Shown(), Sink::Water::None);
    EXPECT_EQ(unlocks, 0);
}

TEST_P(SinkRoom, WithTheThreeLocksOpenTheTapRunsAndTheFirstPressAwardsSinkOnce)
{
    // A room that starts at Cutscene3 has the three locks open.
    OpenPartnerOnly(GetParam() == Detective::Ally ? Detective::OldDog : Detective::Ally);
    PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", std::string("Cutscene3")));
    JoinLocal(GetParam());
    // The sink must be built after the solved locks have reached the local state, as this test is
    // about a sink that finds them open when it starts.
    ASSERT_TRUE(PumpUntil([&] {
        const auto& l = LocalState().level1();
        return l.pipesAndValves().solved() && l.magnetMaze().solved() && l.catMouse().solved();
    }));
    Build();
    EXPECT_EQ(sink->Shown(), Sink::Water::Running) << "the tap runs by itself once the locks are open";
    EXPECT_TRUE(sink->_stream->ActiveSelf());
    Wait(Sink::StreamSeconds + 0.5);
    EXPECT_EQ(sink->Shown(), Sink::Water::None);
    // The stream that started by itself has ended by now, so the water seen here comes from the
    // presses. All three must run it, but only one may award.
    for (int press = 0; press < 3; ++press) {
        sink->PressTap();
        harness.Advance(0.05);
        EXPECT_EQ(sink->Shown(), Sink::Water::Running);
    }
    EXPECT_EQ(unlocks, 1) << "once per scene";
    EXPECT_TRUE(sink->AchievementUnlocked());
    EXPECT_EQ(drips, 0) << "a solved lock runs a stream, not drips";
}

// Running as both detectives sends each valve side once from the local client and once from the
// partner.
INSTANTIATE_TEST_SUITE_P(Detectives, SinkRoom, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Level1::WaterNetwork
