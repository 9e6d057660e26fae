// SPDX-License-Identifier: MIT
#include "server/rules/final_device.hpp"

#include "schema/level1_boards.hpp"
#include "server/rules/puzzle_data.hpp"

#include <array>
#include <cmath>

namespace Brindlecove::Server::Rules {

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
    Arm(device, symbol).SetSpeed(speed);
}

void SetFinalDeviceHolding(Schema::FinalDevice& device, const FinalDeviceData& data, Side side, bool holding)
{
    if (IsAlly(side)) {
        device.SetHolding1(holding);
    } else {
        device.SetHolding2(holding);
    }
    UpdateFinalDeviceStages(device, data);
}

void StepFinalDevice(Schema::FinalDevice& device, const FinalDeviceData& data, double seconds)
{
    std::array<Schema::FinalDeviceArm*, 4> arms{};
    for (int i = 0; i < 4; ++i) arms[static_cast<std::size_t>(i)] = &Arm(device, i);
    for (std::size_t i = 0; i < arms.size(); ++i) {
        auto& arm = *arms[i];
        if (arm.collisionEffectTime() > 0.0f) {
            arm.SetCollisionEffectTime(static_cast<float>(std::max(0.0, arm.collisionEffectTime() - seconds)));
        }
        const double speed = arm.speed();
        if (speed == 0.0) {
            arm.SetCollided(false);
            continue;
        }
        const double direction = speed > 0 ? 1.0 : -1.0;
        // Still pushing the way it collided: the contact lasts, nothing moves.
        if (arm.collided() && arm.forcedAngleChange() == static_cast<std::int8_t>(-direction)) continue;
        const double from = arm.tiltAngle();
        const double to = std::clamp(from + speed * data.degreesPerSecond * seconds, data.minAngle, data.maxAngle);
        bool blocked = false;
        for (const std::size_t n : {i - 1, i + 1}) {
            if (n >= arms.size()) continue; // i - 1 wraps to a huge index for the first arm
            const double other = arms[n]->tiltAngle();
            // Only a move towards the neighbour can collide; moving away frees it.
            if (std::fabs(to - other) < data.minGap && std::fabs(to - other) < std::fabs(from - other)) blocked = true;
        }
        if (!blocked) {
            arm.SetTiltAngle(static_cast<float>(to));
            arm.SetCollided(false);
            continue;
        }
        {
            arm.SetCollided(true);
            arm.SetCollisionCounter(NextCounter(arm.collisionCounter()));
            arm.SetForcedAngleChange(static_cast<std::int8_t>(-direction));
            arm.SetCollisionEffectTime(static_cast<float>(data.collisionEffectSeconds));
            arm.SetTiltAngle(
                static_cast<float>(std::clamp(from - direction * data.pushBack, data.minAngle, data.maxAngle)));
        }
    }
    UpdateFinalDeviceStages(device, data);
}

void UpdateFinalDeviceStages(Schema::FinalDevice& device, const FinalDeviceData& data)
{
    if (!device.holding1() || !device.holding2()) return;
    auto matches = [&](const std::array<double, 4>& target) {
        for (int i = 0; i < 4; ++i) {
            if (std::fabs(Arm(device, i).tiltAngle() - target[static_cast<std::size_t>(i)]) > data.tolerance) {
                return false;
            }
        }
        return true;
    };
    if (!device.solvedStage1()) {
        if (matches(data.stage1)) device.SetSolvedStage1(true);
    } else if (!device.solvedStage2() && matches(data.stage2)) {
        device.SetSolvedStage2(true);
    }
}

} // namespace Brindlecove::Server::Rules
