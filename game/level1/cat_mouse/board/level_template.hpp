// SPDX-License-Identifier: MIT
#pragma once

#include "game/flow/player/detective.hpp"
#include "game/level1/cat_mouse/board/direction.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Level1::CatMouse {

// World units: one unit is 100 reference pixels.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(Vec2, Vec2) = default;
};

enum class TileKind : int { Tile = 0, Goal = 1, Hole = 2, DoorOpener = 3 };
enum class Symbol : int { A = 0, B = 1 };

[[nodiscard]] constexpr std::string_view ToName(TileKind kind) noexcept
{
    switch (kind) {
    case TileKind::Tile: return "Tile";
    case TileKind::Goal: return "Goal";
    case TileKind::Hole: return "Hole";
    case TileKind::DoorOpener: return "DoorOpener";
    }
    return "?";
}

[[nodiscard]] constexpr std::string_view ToName(Symbol symbol) noexcept { return symbol == Symbol::A ? "A" : "B"; }

// Where a tile sits in its level file: column from the left, row from the top.
struct Cell {
    int col = 0;
    int row = 0;
    friend constexpr bool operator==(Cell, Cell) = default;
};

struct TileTemplate {
    TileKind kind = TileKind::Tile;
    Vec2 position;
    Cell cell;
    int door = -1; // DoorOpener: position of its door in LevelTemplate::walls, or none
};

struct WallTemplate {
    Vec2 position;
    bool isDoor = false;
};

struct ArrowTemplate {
    int index = 0; // its slot in the shared arrows
    Symbol symbol = Symbol::A;
    Direction direction = Direction::Up;
    Detective owner = Detective::Ally;
    bool hasGreyCopy = true;
    int presetTile = -1; // position in LevelTemplate::tiles of a tile the template lays it on
};

struct MouseTemplate {
    std::string name;
    bool turnsLeft = true;
    Direction movingDirection = Direction::Right;
    int nextTile = -1; // position in LevelTemplate::tiles of the first tile it walks to
    Vec2 startPosition; // beside the board
    float moveTime = 0.5f; // seconds per tile
};

// A level as authored: what preparation turns into a board. Tiles and walls
// are in hierarchy order; a tile's index is its position in `tiles`.
struct LevelTemplate {
    int nextLevelIndex = 0;
    float tileSize = 1.0f;
    // Durations of the scene's rotate and fall effects: the walk waits for the
    // rotation, the hole shows the mouse once the fall has played.
    float rotateTime = 0.25f;
    float fallTime = 0.5f;
    std::vector<TileTemplate> tiles;
    std::vector<WallTemplate> walls;
    std::vector<ArrowTemplate> arrows;
    std::array<MouseTemplate, 2> mice; // Lefty, Righty
    int cursorAllyTile = -1;
    int cursorOldDogTile = -1;
};

} // namespace Brindlecove::Level1::CatMouse
