// SPDX-License-Identifier: MIT
// The final device played as the players play it: joystick speeds sent as
// messages through the level's handlers, the arms stepped on the room's
// clock, stages checked by the rules alone (no angle is ever set by hand).
#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"
#include "server/rules/final_device.hpp"
#include "server/rules/level1.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;
namespace M = Schema::Messages;

constexpr std::array<std::string_view, 4> kArms{"Triangle", "Square", "Pentagon", "Circle"};

class FinalDevicePlay : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void Reset()
    {
        owned = std::make_unique<Schema::GameState>();
        InitLevel1(State().level1(), data);
        progress = {};
        sent = {};
    }
    Schema::GameState& State() { return *owned; }

    Side Owner(std::size_t arm) const { return data.finalDevice.armRooms[arm] == "Ally" ? Side::Ally : Side::OldDog; }

    template <class Message>
    void Send(Side side, const Message& message)
    {
        Outcome outcome;
        Context context{State(), data, side, side == Side::Ally ? "ally" : "oldDog", false, outcome};
        ASSERT_EQ(Level1Handlers().Dispatch(context, Message::Name, M::Encode(message, side == Side::Ally)),
                  GameHandlers::Result::Handled);
    }

    // Each playing detective steers their own arms towards `target` as a hand
    // on a joystick would: full tilt while far, half tilt close by, let go
    // inside half the tolerance, and let go once after a knock (an arm that
    // hit its neighbour stays stuck while it is pushed the same way). Speeds
    // go out only when they change, as the joysticks send them. Returns
    // whether every played arm rests on its target.
    bool Steer(const std::array<double, 4>& target, std::array<bool, 2> plays, double seconds)
    {
        const auto& d = data.finalDevice;
        for (double t = 0; t < seconds; t += 0.05) {
            for (std::size_t i = 0; i < 4; ++i) {
                if (!plays[Owner(i) == Side::Ally ? 0 : 1]) continue;
                const auto& arm = Arm(State().level1().finalDevice(), static_cast<int>(i));
                const double off = target[i] - arm.tiltAngle();
                double speed = std::fabs(off) < d.tolerance / 2 ? 0.0 : (std::fabs(off) > 10 ? 1.0 : 0.5);
                if (off < 0) speed = -speed;
                if (arm.collided()) speed = 0;
                if (speed != sent[i]) {
                    Send(Owner(i), M::MoveFinalDeviceArm{.index = kArms[i], .speed = speed});
                    sent[i] = speed;
                }
            }
            StepLevel1(State().level1(), data, progress, 0.05);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            if (!plays[Owner(i) == Side::Ally ? 0 : 1]) continue;
            const double at = Arm(State().level1().finalDevice(), static_cast<int>(i)).tiltAngle();
            if (std::fabs(at - target[i]) > d.tolerance) return false;
        }
        return true;
    }

    void Hold(bool holding)
    {
        Send(Side::Ally, M::SetFinalDeviceHolding{.holding = holding, .isPlayer1 = true});
        Send(Side::OldDog, M::SetFinalDeviceHolding{.holding = holding, .isPlayer1 = false});
        StepLevel1(State().level1(), data, progress, 0.05);
    }

    const PuzzleData& data = LevelData();
    std::unique_ptr<Schema::GameState> owned;
    Level1Progress progress;
    std::array<double, 4> sent{};
};

TEST_F(FinalDevicePlay, BothStagesAreReachedByJoysticksInTurn)
{
    const auto& device = State().level1().finalDevice();
    ASSERT_TRUE(Steer(data.finalDevice.stage1, {true, true}, 10.0));
    EXPECT_FALSE(device.solvedStage1()) << "nothing before both hold";
    Hold(true);
    EXPECT_TRUE(device.solvedStage1());
    EXPECT_FALSE(device.solvedStage2()) << "the second stage's angles are elsewhere";
    Hold(false);

    ASSERT_TRUE(Steer(data.finalDevice.stage2, {true, true}, 10.0));
    EXPECT_FALSE(device.solvedStage2());
    Hold(true);
    EXPECT_TRUE(device.solvedStage2());
}

TEST_F(FinalDevicePlay, EachStageNeedsThePartnersArmOutOfTheWay)
{
    // A detective playing alone (the partner's arms left where they were)
    // cannot bring their own two arms onto some stage: somewhere a partner's
    // arm stands in the way, so the two must talk about the order of moves.
    const auto& d = data.finalDevice;
    for (const auto* stage : {&d.stage1, &d.stage2}) {
        SCOPED_TRACE(stage == &d.stage1 ? "stage 1" : "stage 2");
        // From where the stage before it leaves the arms.
        auto reset = [&] {
            Reset();
            if (stage == &d.stage2) {
                ASSERT_TRUE(Steer(d.stage1, {true, true}, 10.0));
            }
        };
        int alone = 0;
        for (const std::array<bool, 2> plays : {std::array{true, false}, std::array{false, true}}) {
            reset();
            alone += Steer(*stage, plays, 10.0) ? 1 : 0;
        }
        EXPECT_LT(alone, 2) << "each detective reaches this stage's angles alone";
        reset();
        ASSERT_TRUE(Steer(*stage, {true, true}, 10.0)) << "together they do";
    }
}

TEST_F(FinalDevicePlay, AKnockHoldsTheArmUntilTheJoystickIsLetGo)
{
    // Drive the square into the triangle and keep pushing.
    auto& device = State().level1().finalDevice();
    const double towards = device.triangle().tiltAngle() < device.square().tiltAngle() ? -1.0 : 1.0;
    Send(Side::Ally, M::MoveFinalDeviceArm{.index = "Square", .speed = towards});
    for (int i = 0; i < 60; ++i) StepLevel1(State().level1(), data, progress, 0.05);
    ASSERT_TRUE(device.square().collided());
    EXPECT_EQ(device.square().collisionCounter(), 1);
    const float stuck = device.square().tiltAngle();
    // The triangle moving clear does not free it while it is pushed on.
    Send(Side::Ally, M::MoveFinalDeviceArm{.index = "Triangle", .speed = towards});
    for (int i = 0; i < 10; ++i) StepLevel1(State().level1(), data, progress, 0.05);
    EXPECT_EQ(device.square().tiltAngle(), stuck);
    // Let go: the contact ends; pushing the other way frees it.
    Send(Side::Ally, M::MoveFinalDeviceArm{.index = "Square", .speed = 0.0});
    StepLevel1(State().level1(), data, progress, 0.05);
    EXPECT_FALSE(device.square().collided());
    Send(Side::Ally, M::MoveFinalDeviceArm{.index = "Square", .speed = -towards});
    StepLevel1(State().level1(), data, progress, 0.05);
    EXPECT_NE(device.square().tiltAngle(), stuck);
}

TEST(FinalDeviceData, AStageThatReordersNeighboursIsRefused)
{
    std::ifstream file(BC_SOURCE_DIR "/content/level1/puzzles.json");
    std::stringstream text;
    text << file.rdbuf();
    const std::string shipped = text.str();
    const auto& d = LevelData().finalDevice;
    auto format = [](const std::array<double, 4>& a) {
        std::ostringstream out;
        out << "[" << a[0] << ", " << a[1] << ", " << a[2] << ", " << a[3] << "]";
        return out.str();
    };
    const std::string key = "\"stage1\": ";
    const auto at = shipped.find(key);
    ASSERT_NE(at, std::string::npos);
    const auto end = shipped.find(']', at);
    // Triangle and square swapped, then packed closer than minGap.
    auto swapped = d.stage1;
    std::swap(swapped[0], swapped[1]);
    auto packed = d.stage1;
    packed[0] = packed[1] + (d.start[0] < d.start[1] ? -d.minGap / 2 : d.minGap / 2);
    for (const auto& stage : {swapped, packed}) {
        std::string bad = shipped;
        bad.replace(at + key.size(), end + 1 - at - key.size(), format(stage));
        EXPECT_THROW((void)ParsePuzzleData(bad), std::invalid_argument) << format(stage);
    }
}

} // namespace
} // namespace Brindlecove::Server::Rules
