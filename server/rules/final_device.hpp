// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/side.hpp"

namespace Brindlecove::Network {
class FinalDevice;
class FinalDeviceArm;
} // namespace Brindlecove::Network

namespace Brindlecove::Server::Rules {

struct FinalDeviceData;

// 0 Triangle, 1 Square, 2 Pentagon, 3 Circle.
[[nodiscard]] Network::FinalDeviceArm& Arm(Network::FinalDevice& device, int symbol) noexcept;

void InitFinalDevice(Network::FinalDevice& device, const FinalDeviceData& data);
// speed in [-1, 1]; 0 stops the arm.
void SetFinalDeviceArmSpeed(Network::FinalDevice& device, int symbol, float speed);
void SetFinalDeviceHolding(Network::FinalDevice& device, const FinalDeviceData& data, Side side, bool holding);
// Turns every arm by speed * degreesPerSecond * seconds inside [minAngle,
// maxAngle]. An arm that would come closer than minGap to a neighbour
// (Triangle-Square, Square-Pentagon, Pentagon-Circle) stops, is pushed back by
// pushBack and counts one collision; it stays in contact, without moving,
// until its speed stops or turns. Then the stages are checked.
void StepFinalDevice(Network::FinalDevice& device, const FinalDeviceData& data, double seconds);
// Stage 1: both hold and every arm lies within tolerance of stage1; stage 2
// likewise with stage2, after stage 1.
void UpdateFinalDeviceStages(Network::FinalDevice& device, const FinalDeviceData& data);

} // namespace Brindlecove::Server::Rules
