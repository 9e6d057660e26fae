// SPDX-License-Identifier: MIT
#include "server/rules/final_device.hpp"

#include "schema/messages/game_messages.hpp"
#include "schema/game_state.hpp"

#include "schema/level1_boards.hpp"
#include "server/rules/puzzle_data.hpp"

#include <array>
#include <cmath>

namespace Brindlecove::Server::Rules {

// Runs four arms that turn with time and two stages solved by holding them at target angles.
// Messages only set an arm's speed or a side's holding flag; StepFinalDevice then turns the arms,
// handles collisions and checks the stages. Symbol numbers double as positions in the row, so arms
// with adjacent numbers are the neighbours that can collide. Any number outside 0 to 2 selects the
// circle, so a caller always gets an arm.
Schema::FinalDeviceArm& Arm(Schema::FinalDevice& device, int symbol) noexcept
{
    switch (symbol) {
    case 0: return device.triangle();
    case 1: return device.square();
    case 2: return device.pentagon();
    default: return device.circle();
    }
}

void InitFinalDevice(Schema::FinalDevice& device, const FinalDeviceData& data)
{
    for (int i = 0; i < 4; ++i) {
        auto& arm = Arm(device, i);
        arm.SetTiltAngle(static_cast<float>(data.start[static_cast<std::size_t>(i)]));
        arm.SetSpeed(0.0f);
        arm.SetCollided(false);
    }
}

void SetFinalDeviceArmSpeed(Schema::FinalDevice& device, int symbol, float speed)
{
    // Only the speed changes here; the angle and the contact flag follow in the next step.
    Arm(device, symbol).SetSpeed(speed);
}

void SetFinalDeviceHolding(Schema::FinalDevice& device, const FinalDeviceData& data, Side side, bool holding)
{
    if (IsAlly(side)) {
        device.SetHolding1(holding);
    } else {
        device.SetHolding2(holding);
    }
    // Checked here too, since taking hold can complete a stage while the arms are already at rest
    // on their targets.
    UpdateFinalDeviceStages(device, data);
}

bool StepFinalDevice(Schema::FinalDevice& device, const FinalDeviceData& data, double seconds)
{
    // An arm at rest, at its end stop or pushing against the neighbour it hit
    // changes nothing, whatever the step's length: only a message moves it on.
    bool moving = false;
    std::array<Schema::FinalDeviceArm*, 4> arms{};
    // The arms are stepped in this order and written at once, so an arm is tested against the new
    // angle of the neighbour before it and the old angle of the one after it.
    for (int i = 0; i < 4; ++i) arms[static_cast<std::size_t>(i)] = &Arm(device, i);
    for (std::size_t i = 0; i < arms.size(); ++i) {
        auto& arm = *arms[i];
        if (arm.collisionEffectTime() > 0.0f) {
            // Clamped at exactly 0 so that the fade ends: with 0.1 left and a step of 0.25 it
            // becomes 0, and the next step no longer counts it as movement.
            arm.SetCollisionEffectTime(static_cast<float>(std::max(0.0, arm.collisionEffectTime() - seconds)));
            moving = true;
        }
        const double speed = arm.speed();
        if (speed == 0.0) {
            // Letting go of a contact is itself a change, so this step still answers true; the
            // next one finds the flag cleared and can answer false.
            moving = moving || arm.collided();
            arm.SetCollided(false);
            continue;
        }
        const double direction = speed > 0 ? 1.0 : -1.0;
        // Still pushing the way it collided: the contact lasts, nothing moves.
        if (arm.collided() && arm.forcedAngleChange() == static_cast<std::int8_t>(-direction)) continue;
        const double from = arm.tiltAngle();
        // At full speed, 20 degrees per second for 0.5 seconds gives 10 degrees, cut off at the
        // end stops.
        const double to = std::clamp(from + speed * data.degreesPerSecond * seconds, data.minAngle, data.maxAngle);
        bool blocked = false;
        for (const std::size_t n : {i - 1, i + 1}) {
            if (n >= arms.size()) continue; // i - 1 wraps to a huge index for the first arm
            const double other = arms[n]->tiltAngle();
            // Only a move towards the neighbour can collide; moving away frees it.
            if (std::fabs(to - other) < data.minGap && std::fabs(to - other) < std::fabs(from - other)) blocked = true;
        }
        if (!blocked) {
            // Compared as floats, the way the angle is stored: an arm pressed against its end
            // stop, or a change lost in rounding, must not keep the room stepping.
            moving = moving || static_cast<float>(to) != arm.tiltAngle() || arm.collided();
            arm.SetTiltAngle(static_cast<float>(to));
            arm.SetCollided(false);
            continue;
        }
        {
            moving = true;
            arm.SetCollided(true);
            arm.SetCollisionCounter(NextCounter(arm.collisionCounter()));
            // Records the direction of the push back, opposite to the speed. The contact test
            // above compares against it, so the same push counts one collision, while reversing
            // the speed gets past the test and moves the arm again.
            arm.SetForcedAngleChange(static_cast<std::int8_t>(-direction));
            arm.SetCollisionEffectTime(static_cast<float>(data.collisionEffectSeconds));
            // The push starts from the angle before this step, not from the blocked target: at 15,
            // moving up with a pushBack of 3, the arm lands on 12.
            arm.SetTiltAngle(
                static_cast<float>(std::clamp(from - direction * data.pushBack, data.minAngle, data.maxAngle)));
        }
    }
    // Stage 2 is only looked at once stage 1 is solved, so a stage solved
    // now may let the next step solve the other with the arms at rest.
    const bool stage1 = device.solvedStage1(), stage2 = device.solvedStage2();
    UpdateFinalDeviceStages(device, data);
    return moving || stage1 != device.solvedStage1() || stage2 != device.solvedStage2();
}

void UpdateFinalDeviceStages(Schema::FinalDevice& device, const FinalDeviceData& data)
{
    // Both sides must be holding at the moment of the check; letting go later does not clear a
    // stage already solved.
    if (!device.holding1() || !device.holding2()) return;
    auto matches = [&](const std::array<double, 4>& target) {
        for (int i = 0; i < 4; ++i) {
            // The tolerance is inclusive: with a tolerance of 2, a target of 40 accepts 38 to 42.
            // One arm outside it fails the whole stage.
            if (std::fabs(Arm(device, i).tiltAngle() - target[static_cast<std::size_t>(i)]) > data.tolerance) {
                return false;
            }
        }
        return true;
    };
    // One call solves at most one stage, because the second is looked at only when the first was
    // already solved on entry.
    if (!device.solvedStage1()) {
        if (matches(data.stage1)) device.SetSolvedStage1(true);
    } else if (!device.solvedStage2() && matches(data.stage2)) {
        device.SetSolvedStage2(true);
    }
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::MoveFinalDeviceArm>([](Context& c, const M::MoveFinalDeviceArm& m) {
        // The table checked the name; the index is the arm's number.
        SetFinalDeviceArmSpeed(c.state.level1().finalDevice(), M::IndexOf(M::ArmSymbolNames, m.index).value_or(0),
                               static_cast<float>(m.speed));
    });
    h.On<M::SetFinalDeviceHolding>([](Context& c, const M::SetFinalDeviceHolding& m) {
        SetFinalDeviceHolding(c.state.level1().finalDevice(), c.data.finalDevice, c.side, m.holding);
    });
}

// These set the flags alone and leave the arms at their angles. Each stage has its own name, so a
// starting point can list the first without the second.
constexpr PreSolve PreSolves[] = {
    {"finalDeviceStage1", [](Schema::Level1& l, const PuzzleData&) { l.finalDevice().SetSolvedStage1(true); }},
    {"finalDeviceStage2", [](Schema::Level1& l, const PuzzleData&) { l.finalDevice().SetSolvedStage2(true); }},
};

} // namespace

const Module& FinalDeviceModule()
{
    static const Module module{
        .name = "finalDevice",
        .registerHandlers = Register,
        .init = [](Schema::Level1& l, const PuzzleData& d) { InitFinalDevice(l.finalDevice(), d.finalDevice); },
        .step = [](Schema::Level1& l, const PuzzleData& d, Level1Progress&, double seconds) {
            return StepFinalDevice(l.finalDevice(), d.finalDevice, seconds);
        },
        .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
