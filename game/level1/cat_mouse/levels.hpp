// SPDX-License-Identifier: MIT
#pragma once

#include "game/level1/cat_mouse/board/level_file.hpp"

#include <optional>
#include <vector>

namespace Brindlecove::Level1::CatMouse {

// Every shipped level: level_0.json, level_1.json, ... in order, and bonus.json.
struct LevelSet {
    std::vector<LevelFile> levels;
    std::optional<LevelFile> bonus;
};

// Reads content/level1/cat_mouse/ with the room's limits of content/level1/puzzles.json.
// The files are ours: a missing or faulty one is a build mistake and throws
// std::runtime_error naming the file and the fault.
[[nodiscard]] const LevelSet& ShippedLevels();

} // namespace Brindlecove::Level1::CatMouse
