// SPDX-License-Identifier: MIT
#include "server/rules/water_physics.hpp"

#include "schema/game_state.hpp"
#include "schema/level1_devices.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;

// Checks how a platform's rotation and position are stored when it is added and when it is moved.
// Rotation is a circle and wraps into a signed turn, while position is a line and stops at its
// bound. AngleCase pairs an angle as sent with the angle expected in the state, and PlatformAngles
// runs one test body over the list of pairs.
struct AngleCase {
    double sent;
    float stored;
};

class PlatformAngles : public testing::TestWithParam<AngleCase> {};

// Clients normalise a platform's angle to 0..360: a platform tilted past
// 180 degrees registers and keeps its tilt, as the same signed angle.
TEST_P(PlatformAngles, ARegisteredTiltIsKeptWrappedIntoTheSignedTurn)
{
    const auto& d = LevelData().waterPhysics;
    Schema::GameState state;
    auto& water = state.level1().waterPhysics();
    ASSERT_TRUE(AddWaterPhysicsPlatform(water, d, "p1", static_cast<float>(GetParam().sent), 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(water.platforms().Find("p1")->rotation(), GetParam().stored);
}

// Past half a turn 360 comes off, so 181 becomes -179 and 359 becomes -1; below minus half a turn
// it is added, so -181 becomes 179. Exactly 180 is not listed, so its sign is left open here.
INSTANTIATE_TEST_SUITE_P(Tilts, PlatformAngles,
                         testing::Values(AngleCase{0, 0}, AngleCase{90, 90}, AngleCase{179, 179}, AngleCase{181, -179},
                                         AngleCase{270, -90}, AngleCase{359, -1}, AngleCase{360, 0},
                                         AngleCase{-90, -90}, AngleCase{-181, 179}));

TEST(PlatformRotation, TurnsWrapRoundInsteadOfStoppingAtABound)
{
    const auto& d = LevelData().waterPhysics;
    Schema::GameState state;
    auto& water = state.level1().waterPhysics();
    ASSERT_TRUE(AddWaterPhysicsPlatform(water, d, "p1", 170.0f, 0.5f, 0.5f));
    // 170 + 20 = 190, stored as -170. The move below then gives -200, stored as 160, so the wrap
    // works in both directions.
    ASSERT_TRUE(MoveWaterPhysicsPlatform(water, d, "p1", PlatformAxis::Rotation, 20.0));
    EXPECT_FLOAT_EQ(water.platforms().Find("p1")->rotation(), -170.0f);
    ASSERT_TRUE(MoveWaterPhysicsPlatform(water, d, "p1", PlatformAxis::Rotation, -30.0));
    EXPECT_FLOAT_EQ(water.platforms().Find("p1")->rotation(), 160.0f);
    // Positions still stop at their bounds.
    ASSERT_TRUE(MoveWaterPhysicsPlatform(water, d, "p1", PlatformAxis::X, d.positionMax * 4));
    EXPECT_FLOAT_EQ(water.platforms().Find("p1")->positionX(), static_cast<float>(d.positionMax));
}

} // namespace
} // namespace Brindlecove::Server::Rules
