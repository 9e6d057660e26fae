// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/side.hpp"

#include <string_view>

namespace Brindlecove::Network {
class PipesAndValves;
}

namespace Brindlecove::Server::Rules {

struct PipesAndValvesData;

// valveCount valves at rotation 0 and portalCount empty entries per list.
void InitPipesAndValves(Network::PipesAndValves& pipes, const PipesAndValvesData& data);
// One quarter turn; the count wraps at rotationSteps (4: a full turn is 0 again).
void RotateValve(Network::PipesAndValves& pipes, const PipesAndValvesData& data, int valveIndex);
// The sender's portals write their own list: Ally's portalsA, OldDog's portalsB
// (swapped when the data says so).
void SetPortal(Network::PipesAndValves& pipes, const PipesAndValvesData& data, Side side, int portalIndex,
               std::string_view color);
void SetGoalReached(Network::PipesAndValves& pipes, bool isGoalA, bool reached);
void SetWrongGoalReached(Network::PipesAndValves& pipes, bool isGoalA, bool reached);
// Solved once both goals have their own water and neither has wrong water; it stays solved.
void UpdatePipesSolved(Network::PipesAndValves& pipes);

} // namespace Brindlecove::Server::Rules
