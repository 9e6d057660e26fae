// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/board/board.hpp"

#include <cmath>
#include <string>

namespace Brindlecove::Level1::CatMouse {

namespace {

// Builds the board from a level template and answers lookups on it. The constructor copies walls
// and tiles, then links them by comparing positions; a link is a list index, or -1 for none.
// GetNeighbour follows these links and asks the wall on that side whether it blocks, so opening or
// closing a door changes the routes without linking again.
bool Same(float a, float b) noexcept { return std::fabs(a - b) <= PositionTolerance; }

bool At(Vec2 p, float x, float y) noexcept { return Same(p.x, x) && Same(p.y, y); }

} // namespace

Board::Board(const LevelTemplate& level) : _tileSize(level.tileSize)
{
    for (const auto& w : level.walls) _walls.push_back(Wall{w.position, w.isDoor, true});
    _tiles.reserve(level.tiles.size());
    for (std::size_t i = 0; i < level.tiles.size(); ++i) {
        const auto& t = level.tiles[i];
        Tile tile;
        tile.index = static_cast<int>(i);
        tile.kind = t.kind;
        tile.position = t.position;
        tile.cell = t.cell;
        // Walls are filled before this loop so that the index can be checked; one outside the list
        // leaves door at -1.
        if (t.kind == TileKind::DoorOpener && t.door >= 0 && t.door < static_cast<int>(_walls.size())) tile.door = t.door;
        _tiles.push_back(tile);
    }
    const float s = _tileSize;
    const float h = _tileSize / 2.0f;
    // A second pass, because a neighbour may come later in the list. With tile size 1.2, a tile at
    // (0, 0) finds its right neighbour near (1.2, 0) and the wall between them near (0.6, 0).
    for (auto& tile : _tiles) {
        const Vec2 p = tile.position;
        for (std::size_t j = 0; j < _tiles.size(); ++j) {
            const Vec2 q = _tiles[j].position;
            const int n = static_cast<int>(j);
            if (At(q, p.x - s, p.y)) tile.neighbours[static_cast<int>(Direction::Left)] = n;
            if (At(q, p.x + s, p.y)) tile.neighbours[static_cast<int>(Direction::Right)] = n;
            if (At(q, p.x, p.y - s)) tile.neighbours[static_cast<int>(Direction::Down)] = n;
            if (At(q, p.x, p.y + s)) tile.neighbours[static_cast<int>(Direction::Up)] = n;
        }
        for (std::size_t j = 0; j < _walls.size(); ++j) {
            const Vec2 q = _walls[j].position;
            const int w = static_cast<int>(j);
            if (At(q, p.x - h, p.y)) tile.walls[static_cast<int>(Direction::Left)] = w;
            if (At(q, p.x + h, p.y)) tile.walls[static_cast<int>(Direction::Right)] = w;
            if (At(q, p.x, p.y - h)) tile.walls[static_cast<int>(Direction::Down)] = w;
            if (At(q, p.x, p.y + h)) tile.walls[static_cast<int>(Direction::Up)] = w;
        }
    }
}

int Board::GetNeighbour(int tile, Direction d, bool ignoreWalls) const noexcept
{
    // None has the value 4 and would index past the four-entry side arrays.
    if (tile < 0 || tile >= static_cast<int>(_tiles.size()) || d == Direction::None) return -1;
    const Tile& t = _tiles[static_cast<std::size_t>(tile)];
    const int side = static_cast<int>(d);
    if (!ignoreWalls && t.walls[side] >= 0 && _walls[static_cast<std::size_t>(t.walls[side])].IsBlocking()) return -1;
    return t.neighbours[side];
}

int Board::GetTile(std::string_view text) const noexcept
{
    // Nine digits give at most 999999999, which fits a 32-bit int, so the sum below cannot
    // overflow.
    if (text.empty() || text.size() > 9) return -1;
    // The size test lets "0" itself through.
    if (text.size() > 1 && text.front() == '0') return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value < static_cast<int>(_tiles.size()) ? value : -1;
}

int Board::TileAt(Cell cell) const noexcept
{
    for (const auto& t : _tiles)
        if (t.cell == cell) return t.index;
    return -1;
}

void Board::CloseAllWalls() noexcept
{
    for (auto& w : _walls) w.Close();
}

} // namespace Brindlecove::Level1::CatMouse
