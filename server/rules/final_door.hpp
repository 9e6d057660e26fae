// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include <array>
#include <string_view>

namespace Brindlecove::Schema {
class Level1;
} // namespace Brindlecove::Schema

namespace Brindlecove::Server::Rules {

// The puzzles behind the final door's three locks, by their names in
// startingPoints: the water lock opens on pipesAndValves, which the valves
// and the platforms lead up to; the magnet lock on the maze after the crane;
// the third on the cat-and-mouse game.
inline constexpr std::array<std::string_view, 6> FinalDoorLockPuzzles{
    "waterValve", "pipesAndValves", "waterPhysics", "magnetCrane", "magnetMaze", "catMouse"};

// Solves each of them with its own module's pre-solve, as a room started
// from Cutscene3 has them.
void ForceSolveFinalDoorLocks(Schema::Level1& level, const PuzzleData& data);

// The door's development message, "finalDoor"; the door itself has no state.
[[nodiscard]] const Module& FinalDoorModule();

} // namespace Brindlecove::Server::Rules
