// SPDX-License-Identifier: MIT
#include "server/rules/walkie_talkie.hpp"

#include "schema/game_state.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;

// Covers the two radios' numbers: how they wrap, which side turns which, and when the pair counts
// as solved. Most expectations are computed from the level file, so they follow a change of its
// numbers. The first case spot-checks that the data built into the server agrees with that file.
TEST(WalkieTalkieRules, EmbeddedDataMatchesTheFile)
{
    EXPECT_EQ(DefaultPuzzleData().walkieTalkie.target1, LevelData().walkieTalkie.target1);
    EXPECT_EQ(DefaultPuzzleData().slider.bricks.size(), LevelData().slider.bricks.size());
}

TEST(WalkieTalkieRules, NumbersWrapInsideTheRange)
{
    const auto& d = LevelData().walkieTalkie;
    EXPECT_EQ(WrapNumber(d.max + 1, d.min, d.max), d.min);
    EXPECT_EQ(WrapNumber(d.min - 1, d.min, d.max), d.max);
    // Three whole spans below the minimum must land on the minimum again. With a range of 0 to 9
    // that is -30 giving 0, which adding the span once would not reach.
    EXPECT_EQ(WrapNumber(d.min - 3 * (d.max - d.min + 1), d.min, d.max), d.min);
}

TEST(WalkieTalkieRules, EachSideTurnsItsOwnNumberAndThePairSolves)
{
    const auto& d = LevelData().walkieTalkie;
    Schema::GameState state;
    auto& radios = state.level1().walkieTalkie();
    InitWalkieTalkie(radios, d);
    ASSERT_EQ(radios.number1(), d.start1);

    ChangeWalkieTalkieNumber(radios, d, Side::Ally, 1);
    EXPECT_EQ(radios.number1(), WrapNumber(d.start1 + 1, d.min, d.max));
    EXPECT_EQ(radios.number2(), d.start2);

    // Dial the pair in steps no larger than a message may carry.
    auto dial = [&](Side side, int target) {
        // The bound ends the loop if the number never arrives, leaving the expectations after it
        // to fail.
        for (int guard = 0; guard < 1000; ++guard) {
            const int now = IsAlly(side) ? radios.number1() : radios.number2();
            if (now == target || radios.solved()) return;
            // A distance of 7 with a largest change of 3 is dialled as 3, 3 and 1.
            ChangeWalkieTalkieNumber(radios, d, side, std::clamp(target - now, -d.maxChange, d.maxChange));
        }
    };
    dial(Side::Ally, d.target1);
    // One number on its target is not enough; the pair solves when the second arrives.
    EXPECT_FALSE(radios.solved());
    dial(Side::OldDog, d.target2);
    EXPECT_TRUE(radios.solved());

    // Solved radios keep their numbers.
    ChangeWalkieTalkieNumber(radios, d, Side::Ally, 1);
    EXPECT_EQ(radios.number1(), d.target1);
}

} // namespace
} // namespace Brindlecove::Server::Rules
