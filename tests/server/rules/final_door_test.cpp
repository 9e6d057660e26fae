// SPDX-License-Identifier: MIT
#include "server/rules/final_door.hpp"

#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"
#include "server/protocol/tables.hpp"
#include "server/rules/level1.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Brindlecove::Server::Rules {
namespace {

namespace M = Schema::Messages;
using Testing::LevelData;

// The three flags the door's locks open on, water, magnet, cat and mouse.
std::array<bool, 3> Locks(const Schema::Level1& l)
{
    return {l.pipesAndValves().solved(), l.magnetMaze().solved(), l.catMouse().solved()};
}

// The development message goes through the room's own two steps: the table
// (which knows it only with the development setting on), then the handlers.
TEST(FinalDoorLocks, RefusedWithoutTheDevelopmentSettingAndSolvedWithIt)
{
    for (const bool development : {false, true}) {
        SCOPED_TRACE(development ? "development" : "production");
        Schema::GameState state;
        InitLevel1(state.level1(), LevelData());
        ASSERT_EQ(Locks(state.level1()), (std::array{false, false, false}));
        const MessageTable table = GameMessageTable(LevelData(), development);
        for (const bool ally : {true, false}) {
            const auto refusal = table.Check(M::ForceSolveFinalDoorLocks::Name, Rooms::Payload{}, ally);
            if (!development) {
                ASSERT_TRUE(refusal) << "a production room must not open the door for free";
                EXPECT_EQ(refusal->reason, RefusalReason::UnknownName);
                continue;
            }
            ASSERT_FALSE(refusal) << refusal->detail;
            Outcome outcome;
            Context context{state, LevelData(), ally ? Side::Ally : Side::OldDog, "sender", false, outcome};
            EXPECT_EQ(Level1Handlers().Dispatch(context, M::ForceSolveFinalDoorLocks::Name, Rooms::Payload{}),
                      GameHandlers::Result::Handled);
        }
        const Schema::Level1& l = state.level1();
        EXPECT_EQ(Locks(l), (std::array{development, development, development}));
        // What leads up to the locks is solved with them; the cell and the
        // final room are not.
        EXPECT_EQ(l.waterValve().solvedA() && l.waterValve().solvedB(), development);
        EXPECT_EQ(l.waterPhysics().solvedForPlayerA() && l.waterPhysics().solvedForPlayerB(), development);
        EXPECT_EQ(l.magnetCrane().solved(), development);
        EXPECT_FALSE(l.walkieTalkie().solved());
        EXPECT_FALSE(l.doorKnock().solved1() || l.doorKnock().solved2());
        EXPECT_FALSE(l.slider().grid().solved());
        EXPECT_FALSE(l.finalDevice().solvedStage1());
    }
}

// The rules that run with time (the valve pressures) must not take a forced
// lock back: the door would shut on the players mid-cutscene.
TEST(FinalDoorLocks, StaySolvedWhileTheLevelRuns)
{
    Schema::GameState state;
    InitLevel1(state.level1(), LevelData());
    ForceSolveFinalDoorLocks(state.level1(), LevelData());
    Level1Progress progress;
    for (int i = 0; i < 200; ++i) StepLevel1(state.level1(), LevelData(), progress, 0.05);
    EXPECT_EQ(Locks(state.level1()), (std::array{true, true, true}));
}

// The locks are what the Cutscene3 save point adds over Cutscene2: a puzzle
// joining the main room's chain in the data joins the message too.
TEST(FinalDoorLocks, AreTheMainRoomPuzzlesOfTheSavePoints)
{
    const auto& points = LevelData().startingPoints;
    ASSERT_TRUE(points.contains("Cutscene2") && points.contains("Cutscene3"));
    std::set<std::string> mainRoom(points.at("Cutscene3").begin(), points.at("Cutscene3").end());
    for (const std::string& earlier : points.at("Cutscene2")) mainRoom.erase(earlier);
    const std::set<std::string> locks(FinalDoorLockPuzzles.begin(), FinalDoorLockPuzzles.end());
    EXPECT_EQ(locks, mainRoom);
    for (std::string_view puzzle : FinalDoorLockPuzzles) EXPECT_NE(FindPreSolve(puzzle), nullptr) << puzzle;
}

} // namespace
} // namespace Brindlecove::Server::Rules
