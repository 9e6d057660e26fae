// SPDX-License-Identifier: MIT
#include "server/rules/slider.hpp"

#include "schema/messages/game_messages.hpp"
#include "schema/game_state.hpp"

#include "schema/level1_boards.hpp"
#include "schema/constants.hpp"
#include "server/rules/puzzle_data.hpp"
#include "server/rules/side.hpp"

#include <vector>

namespace Brindlecove::Server::Rules {

namespace {

// Runs a sliding-brick board from its starting layout to its solved flag. InitSlider fills the
// grid from the level data and must come first, because the moves read lengths, orientations and
// positions from it. A move message reaches MoveBrick, which asks Fits about the cell ahead and
// then the one behind, and writes the new position into the same grid. The solved flag, set by a
// winning move or by the pre-solve entry, stops later moves.
bool Horizontal(const Schema::Brick& brick)
{
    // A brick with no orientation counts as vertical.
    return brick.orientation().has_value() && *brick.orientation() == Schema::BrickOrientation::Horizontal;
}

// True when every cell the brick would cover at (row, column) is on the board
// and covered by no other brick.
bool Fits(const Schema::Grid& grid, const Schema::Brick& moving, int row, int column)
{
    const int w = grid.width(), h = grid.height();
    const bool horizontal = Horizontal(moving);
    for (int k = 0; k < moving.length(); ++k) {
        const int r = row + (horizontal ? 0 : k), c = column + (horizontal ? k : 0);
        if (r < 0 || c < 0 || r >= h || c >= w) return false;
        for (const Schema::Brick& other : grid.bricks()) {
            // The moving brick is recognised by its address, so callers must pass the element of
            // this grid and not a copy. Without the skip, a brick longer than one cell would
            // collide with its own old cells on a one-cell step.
            if (&other == &moving) continue;
            const bool oh = Horizontal(other);
            for (int j = 0; j < other.length(); ++j) {
                if (other.startRow() + (oh ? 0 : j) == r && other.startColumn() + (oh ? j : 0) == c) return false;
            }
        }
    }
    return true;
}

} // namespace

void InitSlider(Schema::Slider& slider, const SliderData& data)
{
    auto& grid = slider.grid();
    grid.SetWidth(ClampInt8(data.width));
    grid.SetHeight(ClampInt8(data.height));
    grid.SetSolved(false);
    auto& bricks = grid.bricks();
    // Emptied first, so a second call replaces the bricks instead of adding to them.
    bricks.Clear();
    for (std::size_t i = 0; i < data.bricks.size(); ++i) {
        const BrickData& b = data.bricks[i];
        auto& brick = bricks.Push();
        brick.SetId(ClampInt8(static_cast<long long>(i)));
        brick.SetLength(ClampInt8(b.length));
        brick.SetOrientation(b.orientation);
        brick.SetStartRow(ClampInt8(b.row));
        brick.SetStartColumn(ClampInt8(b.column));
        brick.SetCantMoveCounter(0);
    }
}

bool MoveBrick(Schema::Slider& slider, const SliderData& data, int id)
{
    auto& grid = slider.grid();
    auto* brick = grid.bricks().At(static_cast<std::size_t>(id));
    if (brick == nullptr) return false;
    // A solved board keeps every brick in place; a blocked brick says so
    // through its counter, on one path for both cases.
    const bool horizontal = Horizontal(*brick);
    const int dr = horizontal ? 0 : 1, dc = horizontal ? 1 : 0;
    const int row = brick->startRow(), column = brick->startColumn();
    int step = 0;
    if (!grid.solved()) {
        // On a board 4 wide, a horizontal brick of length 2 at column 1 would cover columns 2 and
        // 3, so it steps forwards if they are free. The next move would need column 4, which is
        // off the board, so it goes back to column 1.
        if (Fits(grid, *brick, row + dr, column + dc))
            step = 1;
        else if (Fits(grid, *brick, row - dr, column - dc))
            step = -1;
    }
    if (step == 0) {
        brick->SetCantMoveCounter(NextCounter(brick->cantMoveCounter()));
        // A blocked move still returns true, since the id named a brick.
        return true;
    }
    brick->SetStartRow(ClampInt8(row + step * dr));
    brick->SetStartColumn(ClampInt8(column + step * dc));
    // Looked up after the new position is stored, so a move of the key brick itself is judged by
    // where it ended.
    const auto* key = grid.bricks().At(static_cast<std::size_t>(data.keyBrick));
    if (key != nullptr && key->startRow() == data.goalRow && key->startColumn() == data.goalColumn) {
        grid.SetSolved(true);
    }
    return true;
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::MoveBrick>([](Context& c, const M::MoveBrick& m) { MoveBrick(c.state.level1().slider(), c.data.slider, m.id); });
}

constexpr PreSolve PreSolves[] = {
    {"slider", [](Schema::Level1& l, const PuzzleData&) { l.slider().grid().SetSolved(true); }},
};

} // namespace

const Module& SliderModule()
{
    static const Module module{.name = "slider",
                               .registerHandlers = Register,
                               .init = [](Schema::Level1& l, const PuzzleData& d) { InitSlider(l.slider(), d.slider); },
                               .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
