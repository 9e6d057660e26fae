// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

#include "server/rules/side.hpp"

namespace Brindlecove::Schema {
class FinalDevice;
class FinalDeviceArm;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server::Rules {

// 0 Triangle, 1 Square, 2 Pentagon, 3 Circle.
[[nodiscard]] Schema::FinalDeviceArm& Arm(Schema::FinalDevice& device, int symbol) noexcept;

void InitFinalDevice(Schema::FinalDevice& device, const FinalDeviceData& data);
// speed in [-1, 1]; 0 stops the arm.
void SetFinalDeviceArmSpeed(Schema::FinalDevice& device, int symbol, float speed);
void SetFinalDeviceHolding(Schema::FinalDevice& device, const FinalDeviceData& data, Side side, bool holding);
// Turns every arm by speed * degreesPerSecond * seconds inside [minAngle,
// maxAngle]. An arm that would come closer than minGap to a neighbour
// (Triangle-Square, Square-Pentagon, Pentagon-Circle) stops, is pushed back by
// pushBack and counts one collision; it stays in contact, without moving,
// until its speed stops or turns. Then the stages are checked. True while an
// arm turns, bounces or fades its collision effect.
bool StepFinalDevice(Schema::FinalDevice& device, const FinalDeviceData& data, double seconds);
// Stage 1: both hold and every arm lies within tolerance of stage1; stage 2
// likewise with stage2, after stage 1.
void UpdateFinalDeviceStages(Schema::FinalDevice& device, const FinalDeviceData& data);

// The final device: arms, holding, the arm step, its two stages.
[[nodiscard]] const Module& FinalDeviceModule();

} // namespace Brindlecove::Server::Rules
