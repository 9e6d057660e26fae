// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

namespace Brindlecove::Schema {
class MagnetMaze;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server::Rules {

// The maze is a plain shared switch: the clients simulate the ball.
// direction: 0 None, 1 Left, 2 Right.
void SetMazeMagnets(Schema::MagnetMaze& maze, int direction);
void SetMazeSolved(Schema::MagnetMaze& maze);

// The maze's two messages, "magnetMaze".
[[nodiscard]] const Module& MagnetMazeModule();

} // namespace Brindlecove::Server::Rules
