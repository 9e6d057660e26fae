// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Schema {
class MagnetCrane;
class MagnetMaze;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server::Rules {

// The crane and the maze are plain shared switches: the clients simulate the
// hook and the ball from these inputs.
void SetCraneDirection(Schema::MagnetCrane& crane, float axisX, float axisY);
void SwitchCraneActivated(Schema::MagnetCrane& crane);
void SetCraneSolved(Schema::MagnetCrane& crane);
// Stops at maxCans (the int8 field tops out at 127).
void IncrementRecycledCans(Schema::MagnetCrane& crane, int maxCans);
// direction: 0 None, 1 Left, 2 Right.
void SetMazeMagnets(Schema::MagnetMaze& maze, int direction);
void SetMazeSolved(Schema::MagnetMaze& maze);

} // namespace Brindlecove::Server::Rules
