// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Network {
class MagnetCrane;
class MagnetMaze;
} // namespace Brindlecove::Network

namespace Brindlecove::Server::Rules {

// The crane and the maze are plain shared switches: the clients simulate the
// hook and the ball from these inputs.
void SetCraneDirection(Network::MagnetCrane& crane, float axisX, float axisY);
void SwitchCraneActivated(Network::MagnetCrane& crane);
void SetCraneSolved(Network::MagnetCrane& crane);
// Stops at maxCans (the int8 field tops out at 127).
void IncrementRecycledCans(Network::MagnetCrane& crane, int maxCans);
// direction: 0 None, 1 Left, 2 Right.
void SetMazeMagnets(Network::MagnetMaze& maze, int direction);
void SetMazeSolved(Network::MagnetMaze& maze);

} // namespace Brindlecove::Server::Rules
