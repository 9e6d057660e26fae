// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

#include "server/rules/side.hpp"

#include <string_view>

namespace Brindlecove::Schema {
class PipesAndValves;
}

namespace Brindlecove::Server::Rules {

// valveCount valves at rotation 0 and portalCount empty entries per list.
void InitPipesAndValves(Schema::PipesAndValves& pipes, const PipesAndValvesData& data);
// One quarter turn; the count wraps at rotationSteps (4: a full turn is 0 again).
void RotateValve(Schema::PipesAndValves& pipes, const PipesAndValvesData& data, int valveIndex);
// The sender's portals write their own list: Ally's portalsA, OldDog's portalsB
// (swapped when the data says so).
void SetPortal(Schema::PipesAndValves& pipes, const PipesAndValvesData& data, Side side, int portalIndex,
               std::string_view color);
void SetGoalReached(Schema::PipesAndValves& pipes, bool isGoalA, bool reached);
void SetWrongGoalReached(Schema::PipesAndValves& pipes, bool isGoalA, bool reached);
// Solved once both goals have their own water and neither has wrong water; it stays solved.
void UpdatePipesSolved(Schema::PipesAndValves& pipes);

// The pipes: valves, portals and goals, "pipesAndValves".
[[nodiscard]] const Module& PipesAndValvesModule();

} // namespace Brindlecove::Server::Rules
