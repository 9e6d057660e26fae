// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

namespace Brindlecove::Schema {
class DoorKnock;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server::Rules {

// Each client checks its own detective's rhythm and reports the result:
// Ally's door is solved1, OldDog's solved2. The server keeps what it is told.
void SetDoorKnockSolved(Schema::DoorKnock& door, Side side, bool value);
void SolveBothDoors(Schema::DoorKnock& door);

// The doors' report and force-solve, "doorKnock".
[[nodiscard]] const Module& DoorKnockModule();

} // namespace Brindlecove::Server::Rules
