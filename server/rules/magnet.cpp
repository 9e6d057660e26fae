// SPDX-License-Identifier: MIT
#include "server/rules/magnet.hpp"

#include "schema/level1_devices.hpp"
#include "server/rules/side.hpp"

namespace Brindlecove::Server::Rules {

// Direct setters for the crane and maze state, with no check of whether a puzzle is already
// solved. The only limit kept is on the can counter.
void SetCraneDirection(Schema::MagnetCrane& crane, float axisX, float axisY)
{
    crane.SetAxisX(axisX);
    crane.SetAxisY(axisY);
}

void SwitchCraneActivated(Schema::MagnetCrane& crane) { crane.SetActivated(!crane.activated()); }

void SetCraneSolved(Schema::MagnetCrane& crane) { crane.SetSolved(true); }

void IncrementRecycledCans(Schema::MagnetCrane& crane, int maxCans)
{
    // With maxCans 5, a count of 4 becomes 5 and then stays; with maxCans 200 it stops at 127.
    if (crane.recycledCans() < std::min(maxCans, 127)) crane.SetRecycledCans(ClampInt8(crane.recycledCans() + 1));
}

void SetMazeMagnets(Schema::MagnetMaze& maze, int direction) { maze.SetMagnetsActivated(ClampInt8(direction)); }

void SetMazeSolved(Schema::MagnetMaze& maze) { maze.SetSolved(true); }

} // namespace Brindlecove::Server::Rules
