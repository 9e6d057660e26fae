// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

namespace Brindlecove::Schema {
class MagnetCrane;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server::Rules {

// The crane is a plain shared switch: the clients simulate the hook from
// these inputs.
void SetCraneDirection(Schema::MagnetCrane& crane, float axisX, float axisY);
void SwitchCraneActivated(Schema::MagnetCrane& crane);
void SetCraneSolved(Schema::MagnetCrane& crane);
// Stops at maxCans (the int8 field tops out at 127).
void IncrementRecycledCans(Schema::MagnetCrane& crane, int maxCans);

// The crane's four messages, "magnetCrane".
[[nodiscard]] const Module& MagnetCraneModule();

} // namespace Brindlecove::Server::Rules
