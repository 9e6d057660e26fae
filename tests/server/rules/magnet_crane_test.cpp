// SPDX-License-Identifier: MIT
#include "server/rules/magnet_crane.hpp"

#include "schema/game_state.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;

// Pins the crane rules by calling them directly on the crane inside a fresh game state. Steering
// overwrites the stored axes, the magnet switch flips on each call, and solving can be repeated
// and does not lock the steering. The can count goes up by one per call until a cap stops it.
TEST(MagnetCraneRules, TheStickAndTheMagnetAreStoredAsSentAndSolvingStays)
{
    Schema::GameState state;
    auto& crane = state.level1().magnetCrane();
    SetCraneDirection(crane, -1.0f, 0.0f);
    EXPECT_EQ(crane.axisX(), -1.0f);
    EXPECT_EQ(crane.axisY(), 0.0f);
    SetCraneDirection(crane, 0.0f, 1.0f);
    EXPECT_EQ(crane.axisX(), 0.0f) << "a new way replaces both axes";
    EXPECT_EQ(crane.axisY(), 1.0f);
    SwitchCraneActivated(crane);
    EXPECT_TRUE(crane.activated());
    SwitchCraneActivated(crane);
    EXPECT_FALSE(crane.activated());
    SetCraneSolved(crane);
    SetCraneSolved(crane);
    EXPECT_TRUE(crane.solved());
    SetCraneDirection(crane, 1.0f, 0.0f);
    EXPECT_EQ(crane.axisX(), 1.0f) << "the crane can still be steered once solved";
}

TEST(MagnetCraneRules, CansCountOneByOneUpToTheLevelsLimit)
{
    const int limit = LevelData().maxRecycledCans;
    ASSERT_GE(limit, 3) << "three cans earn the award";
    Schema::GameState state;
    auto& crane = state.level1().magnetCrane();
    // Three calls from zero must give exactly three, which holds because the limit was asserted to
    // be at least 3.
    for (int i = 0; i < 3; ++i) IncrementRecycledCans(crane, limit);
    EXPECT_EQ(crane.recycledCans(), 3);
    // With the three above this makes limit + 13 calls, so the count is sure to run into its cap,
    // the smaller of the level's limit and 127. A limit of 20 means 33 calls and a count of 20.
    for (int i = 0; i < limit + 10; ++i) IncrementRecycledCans(crane, limit);
    EXPECT_EQ(crane.recycledCans(), std::min(limit, 127));
    IncrementRecycledCans(crane, 5);
    EXPECT_EQ(crane.recycledCans(), std::min(limit, 127)) << "a lower limit never takes cans away";
}

} // namespace
} // namespace Brindlecove::Server::Rules
