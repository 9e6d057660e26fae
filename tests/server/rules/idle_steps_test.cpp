// SPDX-License-Identifier: MIT
// A room steps its devices only while a step says something still moves, and
// wakes on every message. These cases play the same messages into two levels,
// one stepped at every tick and one put to sleep whenever its step says
// nothing moves, and require the same state after every tick.
#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "schema/level1_boards.hpp"
#include "schema/level1_devices.hpp"
#include "server/rules/level1.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;

constexpr double Tick = 0.05; // the patch tick at 20 Hz

struct Message {
    int tick;
    Side side;
    std::string name;
    Rooms::Payload payload;
};

struct Scenario {
    std::string name;
    std::vector<Message> messages;
    int ticks;
    // What the messages must have made of the level: the motion really ran.
    std::function<void(const Schema::Level1&)> expectEnd;
};

// One pair's level as a game room holds it.
struct Level {
    Level() { InitLevel1(state.level1(), LevelData()); }

    void Apply(const Message& m)
    {
        Outcome outcome;
        Context context{state, LevelData(), m.side, IsAlly(m.side) ? "ally" : "oldDog", !sceneReported, outcome};
        ASSERT_EQ(Level1Handlers().Dispatch(context, m.name, m.payload), GameHandlers::Result::Handled) << m.name;
        sceneReported = sceneReported || outcome.sceneReported;
    }

    Schema::GameState state;
    Level1Progress progress;
    bool sceneReported = false;
};

Rooms::Payload Speed(double speed, Side side)
{
    return Rooms::Payload{}.Set("speed", speed).Set("isPlayerA", IsAlly(side));
}
Rooms::Payload Holding(bool holding, Side side)
{
    return Rooms::Payload{}.Set("holding", holding).Set("isPlayer1", IsAlly(side));
}
Rooms::Payload Arm(const char* arm, double speed) { return Rooms::Payload{}.Set("index", arm).Set("speed", speed); }

std::vector<Scenario> Scenarios()
{
    const auto& valve = LevelData().valvePressure;
    // Whole speeds whose pressure sits inside each band, and one that stays below B's.
    const int inA = static_cast<int>((valve.targetMinA + valve.targetMaxA) / 2 / valve.pressurePerSpeed);
    const int inB = static_cast<int>((valve.targetMinB + valve.targetMaxB) / 2 / valve.pressurePerSpeed);
    const int belowB = static_cast<int>(valve.targetMinB / 2 / valve.pressurePerSpeed);
    const int uvTicks = static_cast<int>(LevelData().uvHoldSeconds / Tick);
    return {
        {"valve pressure eases, settles below the band, then holds inside it",
         {{0, Side::Ally, "SetValveSpeedCommand", Speed(inA, Side::Ally)},
          {0, Side::OldDog, "SetValveSpeedCommand", Speed(belowB, Side::OldDog)},
          // Long after B's pressure came to rest below its band.
          {500, Side::OldDog, "SetValveSpeedCommand", Speed(inB, Side::OldDog)},
          // A solved side keeps its speed: the message wakes the room for nothing.
          {700, Side::Ally, "SetValveSpeedCommand", Speed(0, Side::Ally)}},
         900,
         [](const Schema::Level1& l) {
             EXPECT_TRUE(l.waterValve().solvedA());
             EXPECT_TRUE(l.waterValve().solvedB());
         }},
        {"the UV hold counts only while both hold after the board, and keeps its progress",
         {{0, Side::Ally, "MovedToLevelPlayerCommand", Rooms::Payload{}.Set("level", "Cutscene4")},
          {10, Side::Ally, "SetUVLightHoldingCommand", Holding(true, Side::Ally)},
          {20, Side::OldDog, "SetUVLightHoldingCommand", Holding(true, Side::OldDog)},
          {20 + uvTicks / 3, Side::Ally, "SetUVLightHoldingCommand", Holding(false, Side::Ally)},
          {200, Side::Ally, "SetUVLightHoldingCommand", Holding(true, Side::Ally)}},
         200 + uvTicks + 40,
         [](const Schema::Level1& l) { EXPECT_TRUE(l.uvLight().solved()); }},
        {"the final device's arms turn, collide, stop at their ends and solve a stage",
         {{0, Side::Ally, "MoveFinalDeviceArmCommand", Arm("Square", -1)},   // onto the triangle
          {5, Side::OldDog, "MoveFinalDeviceArmCommand", Arm("Circle", 1)},  // up to its end stop
          {60, Side::Ally, "MoveFinalDeviceArmCommand", Arm("Square", 0)},
          {80, Side::OldDog, "MoveFinalDeviceArmCommand", Arm("Pentagon", -1)}, // down to -90
          {100, Side::Ally, "SetFinalDeviceHoldingCommand", Holding(true, Side::Ally)},
          {100, Side::OldDog, "SetFinalDeviceHoldingCommand", Holding(true, Side::OldDog)},
          // Stage 1's angles (-60, -30, -50, 0) from where the arms came to rest.
          {200, Side::Ally, "MoveFinalDeviceArmCommand", Arm("Triangle", -1)},
          {200 + 27, Side::Ally, "MoveFinalDeviceArmCommand", Arm("Triangle", 0)},
          {240, Side::OldDog, "MoveFinalDeviceArmCommand", Arm("Circle", -1)},
          {240 + 40, Side::OldDog, "MoveFinalDeviceArmCommand", Arm("Circle", 0)},
          {300, Side::OldDog, "MoveFinalDeviceArmCommand", Arm("Pentagon", 1)},
          {300 + 18, Side::OldDog, "MoveFinalDeviceArmCommand", Arm("Pentagon", 0)},
          {340, Side::Ally, "MoveFinalDeviceArmCommand", Arm("Square", -1)},
          {340 + 20, Side::Ally, "MoveFinalDeviceArmCommand", Arm("Square", 0)}},
         420,
         [](const Schema::Level1& l) {
             EXPECT_GT(l.finalDevice().square().collisionCounter(), 0);
             EXPECT_TRUE(l.finalDevice().solvedStage1());
         }},
    };
}

TEST(IdleSteps, AFreshLevelIsAtRestFromItsFirstStep)
{
    Level level;
    EXPECT_FALSE(StepLevel1(level.state.level1(), LevelData(), level.progress, Tick));
}

TEST(IdleSteps, SleepingUntilAMessageGivesTheSameStateAsSteppingEveryTick)
{
    for (const Scenario& scenario : Scenarios()) {
        SCOPED_TRACE(scenario.name);
        Level always, idling;
        bool awake = true; // a room wakes its steps when it is made
        int slept = 0;
        std::size_t next = 0;
        for (int tick = 0; tick < scenario.ticks; ++tick) {
            for (; next < scenario.messages.size() && scenario.messages[next].tick == tick; ++next) {
                always.Apply(scenario.messages[next]);
                idling.Apply(scenario.messages[next]);
                awake = true;
            }
            (void)StepLevel1(always.state.level1(), LevelData(), always.progress, Tick);
            if (awake) awake = StepLevel1(idling.state.level1(), LevelData(), idling.progress, Tick);
            else ++slept;
            ASSERT_EQ(always.state.EncodeFull(), idling.state.EncodeFull()) << "tick " << tick;
            ASSERT_EQ(always.progress.valvePressure.heldA, idling.progress.valvePressure.heldA) << "tick " << tick;
            ASSERT_EQ(always.progress.valvePressure.heldB, idling.progress.valvePressure.heldB) << "tick " << tick;
            ASSERT_EQ(always.progress.uvHoldSeconds, idling.progress.uvHoldSeconds) << "tick " << tick;
        }
        EXPECT_EQ(next, scenario.messages.size()) << "a message lies past the last tick";
        // Most of each run has nothing moving: the idle level must have slept through it.
        EXPECT_GT(slept, scenario.ticks / 4);
        scenario.expectEnd(idling.state.level1());
    }
}

} // namespace
} // namespace Brindlecove::Server::Rules
