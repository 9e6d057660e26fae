// SPDX-License-Identifier: MIT
#pragma once

#include "game/level1/cat_mouse/board/level_template.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Schema::Data {
struct CatMouseData;
}

namespace Brindlecove::Level1::CatMouse {

// The room's limits for the board (content/level1/puzzles.json "catMouse"):
// arrow slots 0..arrowCount-1, tile indices up to maxTileIndex, levels up to maxLevel.
struct CatMouseLimits {
    int arrowCount = 4;
    int maxTileIndex = 255;
    int maxLevel = 16;
};

// Who sees an element of the board on their screen; the other detective sees
// a plain tile (or no wall) there and must be told.
enum class Viewer : int { Both = 0, Ally = 1, OldDog = 2 };

enum class Element : int { Goal = 0, Hole, DoorOpener, Wall, Door, Count };

[[nodiscard]] std::string_view ToName(Element element) noexcept;

struct Visibility {
    Viewer seenBy[static_cast<int>(Element::Count)] = {};

    [[nodiscard]] Viewer Of(Element e) const noexcept { return seenBy[static_cast<int>(e)]; }
    [[nodiscard]] bool Sees(Detective d, Element e) const noexcept
    {
        const Viewer v = Of(e);
        return v == Viewer::Both || (v == Viewer::Ally) == (d == Detective::Ally);
    }
};

// One step of a recorded solution: the arrow in this slot goes onto this cell.
struct Placement {
    int arrowIndex = 0;
    Cell cell;
};

// One level file of content/level1/cat_mouse/: the template, who sees what,
// and the recorded solution (placements, then start).
struct LevelFile {
    std::string name;
    int index = -1; // regular level index; -1 for the bonus level
    bool bonus = false;
    int width = 0;
    int height = 0;
    LevelTemplate level;
    Visibility visibility;
    std::vector<Placement> solution;

    // `level 2 "Doors"` or `bonus level "Mice hunt"`, for messages.
    [[nodiscard]] std::string Label() const;
};

struct LevelFileResult {
    std::optional<LevelFile> level;
    std::string label; // as far as the file said, for messages
    std::string fault; // empty when `level` is set
};

// Checks every key, type, position and limit; the first fault found is
// returned in words ("mice[1].enter (7, 0) is off the 6x4 board").
[[nodiscard]] LevelFileResult ParseLevelFile(std::string_view json, const CatMouseLimits& limits);

// The shared room's limits in the level data (content/level1/puzzles.json).
[[nodiscard]] CatMouseLimits LimitsOf(const Schema::Data::CatMouseData& data) noexcept;
// The same read from a level data file; nullopt with `error` filled.
[[nodiscard]] std::optional<CatMouseLimits> ParseCatMouseLimits(std::string_view puzzlesJson, std::string* error);

// Template coordinates of a file cell: columns grow right, rows grow down the
// screen, world y grows up.
[[nodiscard]] Vec2 CellPosition(Cell cell, float tileSize) noexcept;

} // namespace Brindlecove::Level1::CatMouse
