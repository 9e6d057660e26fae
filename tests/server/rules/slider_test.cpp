// SPDX-License-Identifier: MIT
#include "server/rules/slider.hpp"

#include "schema/game_state.hpp"
#include "tests/server/rules/level_data.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <vector>

namespace Brindlecove::Server::Rules {
namespace {

using Testing::LevelData;

// Exercises the sliding-brick board through presses: MoveBrick gets a brick's index and works out
// the direction itself. InitSlider must run first, as it builds the grid from the data that later
// moves are also given. Anchors reduces a board to its bricks' start cells in index order, which
// is enough to compare two boards made from the same data, because lengths and directions do not
// change. The cases cover the starting layout, a small hand-made board, and a search for a
// solution of the real one.
std::vector<std::pair<int, int>> Anchors(const Schema::Grid& grid)
{
    std::vector<std::pair<int, int>> out;
    for (const auto& brick : grid.bricks()) out.emplace_back(brick.startRow(), brick.startColumn());
    return out;
}

TEST(SliderRules, StartingBoardComesFromTheData)
{
    const auto& d = LevelData().slider;
    Schema::GameState state;
    InitSlider(state.level1().slider(), d);
    const auto& grid = state.level1().slider().grid();
    EXPECT_EQ(grid.width(), d.width);
    EXPECT_EQ(grid.height(), d.height);
    ASSERT_EQ(grid.bricks().Count(), d.bricks.size());
    for (std::size_t i = 0; i < d.bricks.size(); ++i) {
        // Ids equal positions in the data's list, which lets the tests use one number both to
        // press a brick and to index it.
        EXPECT_EQ(grid.bricks()[i].id(), static_cast<int>(i));
        EXPECT_EQ(grid.bricks()[i].startRow(), d.bricks[i].row);
        EXPECT_EQ(grid.bricks()[i].length(), d.bricks[i].length);
    }
}

TEST(SliderRules, BlockedBothWaysRaisesTheCounterAndNeverOverlaps)
{
    // A 1x3 brick on a 3-wide row has nowhere to go.
    SliderData d;
    d.width = 3;
    d.height = 2;
    d.bricks = {{3, "Horizontal", 0, 0}, {2, "Horizontal", 1, 0}};
    d.keyBrick = 0;
    // The key brick lies in row 0 and slides along it, so a goal in row 1 keeps this board from
    // being solved during the test.
    d.goalRow = 1;
    d.goalColumn = 0;
    Schema::GameState state;
    InitSlider(state.level1().slider(), d);
    auto& grid = state.level1().slider().grid();
    const auto before = Anchors(grid);
    // True means the press was accepted, not that the brick moved: a blocked press shows only in
    // the counter.
    ASSERT_TRUE(MoveBrick(state.level1().slider(), d, 0));
    EXPECT_EQ(Anchors(grid), before);
    EXPECT_EQ(grid.bricks()[0].cantMoveCounter(), 1);
    // The second brick moves forwards once, then back, never onto the first.
    ASSERT_TRUE(MoveBrick(state.level1().slider(), d, 1));
    // Two cells long on a width of 3, the brick goes from columns 0-1 to 1-2. Another step
    // forwards would need column 3, so the next press takes it back.
    EXPECT_EQ(grid.bricks()[1].startColumn(), 1);
    ASSERT_TRUE(MoveBrick(state.level1().slider(), d, 1));
    EXPECT_EQ(grid.bricks()[1].startColumn(), 0);
    EXPECT_EQ(grid.bricks()[1].cantMoveCounter(), 0);
    // The board has bricks 0 and 1, so index 2 is refused.
    EXPECT_FALSE(MoveBrick(state.level1().slider(), d, 2));
}

// Breadth-first search over presses: the level's board must be solvable.
TEST(SliderRules, TheLevelBoardCanBeSolvedByPresses)
{
    const auto& d = LevelData().slider;
    std::map<std::vector<std::pair<int, int>>, int> seen;
    // Holds one entry, the empty list of presses, so the search starts from the untouched board.
    std::deque<std::vector<int>> queue{{}};
    bool solved = false;
    // The cap on boards seen ends the search on a board too large to explore; the test then fails
    // instead of running on.
    while (!queue.empty() && !solved && seen.size() < 20000) {
        const std::vector<int> presses = queue.front();
        queue.pop_front();
        for (int id = 0; id < static_cast<int>(d.bricks.size()) && !solved; ++id) {
            Schema::GameState state;
            InitSlider(state.level1().slider(), d);
            // A queue entry holds presses, not a board, so the board is rebuilt by replaying them
            // from the start before the new press is tried.
            for (int p : presses) MoveBrick(state.level1().slider(), d, p);
            MoveBrick(state.level1().slider(), d, id);
            const auto& grid = state.level1().slider().grid();
            if (grid.solved()) {
                solved = true;
                const auto& key = grid.bricks()[static_cast<std::size_t>(d.keyBrick)];
                EXPECT_EQ(key.startRow(), d.goalRow);
                EXPECT_EQ(key.startColumn(), d.goalColumn);
                break;
            }
            // A board is queued the first time it is reached. A blocked press leaves the anchors
            // as they were, so it adds nothing new and the search cannot circle for ever.
            if (seen.emplace(Anchors(grid), 0).second) {
                auto next = presses;
                next.push_back(id);
                queue.push_back(std::move(next));
            }
        }
    }
    EXPECT_TRUE(solved);
}

} // namespace
} // namespace Brindlecove::Server::Rules
