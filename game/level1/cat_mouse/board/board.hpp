// SPDX-License-Identifier: MIT
#pragma once

#include "game/level1/cat_mouse/board/level_template.hpp"

#include <array>
#include <string_view>
#include <vector>

namespace Brindlecove::Level1::CatMouse {

// Two template coordinates are the same place when they differ by at most
// this: 12 reference pixels, a tenth of a 1.2-unit tile and far below the
// half tile (at least 0.25 units) that separates a wall from a tile centre.
inline constexpr float PositionTolerance = 0.12f;

// A plain wall always blocks; a door blocks until a mouse walks onto its opener.
struct Wall {
    Vec2 position;
    bool isDoor = false;
    bool doorBlocking = true;

    [[nodiscard]] bool IsBlocking() const noexcept { return !isDoor || doorBlocking; }
    void Open() noexcept { if (isDoor) doorBlocking = false; }
    void Close() noexcept { if (isDoor) doorBlocking = true; }
};

struct Tile {
    int index = 0;
    TileKind kind = TileKind::Tile;
    Vec2 position;
    Cell cell;
    int arrow = -1; // position in the level's arrows of the arrow lying here
    std::array<int, 4> neighbours{-1, -1, -1, -1}; // by Direction, tile positions
    std::array<int, 4> walls{-1, -1, -1, -1};      // by Direction, wall positions
    int door = -1;            // DoorOpener only
    bool mouseInside = false; // Hole only: the switch that shows a fallen mouse

    [[nodiscard]] bool AllowMice() const noexcept { return true; }
    [[nodiscard]] bool AllowArrows() const noexcept { return kind == TileKind::Tile; }
};

// Tiles and walls after preparation: neighbours and walls found by position.
class Board {
public:
    Board() = default;
    // Level preparation: indices in list order, neighbours one tile size away
    // and walls half a tile away on each side (last match in list order wins).
    explicit Board(const LevelTemplate& level);

    // The neighbour in `d`, or -1; unless ignoreWalls, a blocking wall on that side gives -1.
    [[nodiscard]] int GetNeighbour(int tile, Direction d, bool ignoreWalls) const noexcept;
    // The tile whose index written in decimal is exactly `text` ("7", never "07" or "+7"), or -1.
    [[nodiscard]] int GetTile(std::string_view text) const noexcept;
    // The tile at that file position, or -1.
    [[nodiscard]] int TileAt(Cell cell) const noexcept;

    void CloseAllWalls() noexcept;

    [[nodiscard]] std::vector<Tile>& Tiles() noexcept { return _tiles; }
    [[nodiscard]] const std::vector<Tile>& Tiles() const noexcept { return _tiles; }
    [[nodiscard]] std::vector<Wall>& Walls() noexcept { return _walls; }
    [[nodiscard]] const std::vector<Wall>& Walls() const noexcept { return _walls; }
    [[nodiscard]] float TileSize() const noexcept { return _tileSize; }

private:
    std::vector<Tile> _tiles;
    std::vector<Wall> _walls;
    float _tileSize = 1.0f;
};

} // namespace Brindlecove::Level1::CatMouse
