// SPDX-License-Identifier: MIT
#pragma once

#include "game/level1/cat_mouse/board/level_file.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Level1::CatMouse {

// Frame length the checker plays at (the game's 60 Hz).
inline constexpr float CheckFrameSeconds = 1.0f / 60.0f;

struct PlayResult {
    bool cleared = false;
    std::string fault; // why not, in words; empty when cleared
    float seconds = 0.0f; // from the start until both mice stood on goals
};

// Plays a recorded solution as two clients in one room would: each detective's
// cursor walks to the cell and presses the arrow's key, the room echoes every
// command to both levels, then the level starts and runs until both mice are
// on goals, one falls, or a mouse walks more than 8 steps per tile.
[[nodiscard]] PlayResult PlaySolution(const LevelFile& level, const std::vector<Placement>& placements,
                                      float frameSeconds = CheckFrameSeconds);

// Every fault of a parsed level beyond its format: the recorded solution must
// clear it at 30, 60 and 144 frames a second alike, each detective must miss something the partner sees, and neither
// detective may clear it with their own arrows alone. Empty when sound.
[[nodiscard]] std::string CheckLevel(const LevelFile& level);

struct CheckedFile {
    std::string path;
    std::optional<LevelFile> level;
};

// The shipped set: regular levels 0..N-1 once each, each leading to the next,
// and one bonus level leading past the last (N+1) so its clearing can never
// move the partner's board back. Empty when sound.
[[nodiscard]] std::string CheckLevelSet(const std::vector<CheckedFile>& files, const CatMouseLimits& limits);

// The whole check of one file's text: "<path>: <level>: <fault>", or empty.
[[nodiscard]] std::string CheckLevelText(std::string_view path, std::string_view json, const CatMouseLimits& limits,
                                         std::optional<LevelFile>* parsed = nullptr);

} // namespace Brindlecove::Level1::CatMouse
