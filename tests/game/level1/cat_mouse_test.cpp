// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/manager.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/level1/cat_mouse/levels.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "tests/game/level1/game_room_fixture.hpp"

namespace Brindlecove::Level1::CatMouse {
namespace {

using Testing::GameRoomFixture;

constexpr double kFrame = 1.0 / 60.0;

class CatMouseRoom : public ::testing::TestWithParam<Detective>, protected GameRoomFixture {
protected:
    void SetUp() override
    {
        Open(GetParam());
        auto& object = harness.GetEngine().CreateObject("CatMouse", false);
        manager = &object.AddComponent<Manager>();
        manager->_levels = ShippedLevels().levels;
        manager->_bonus = ShippedLevels().bonus;
        manager->_errorFeedback = [this] { ++errors; };
        object.SetActive(true);
        ASSERT_TRUE(PumpUntil([&] { return manager->CurrentLevel() != nullptr; }));
        ASSERT_EQ(manager->LoadedLevelIndex(), 0);
    }

    Schema::CatMouse& Room() { return LocalState().level1().catMouse(); }
    Level& Board() { return *manager->CurrentLevel(); }
    const Arrow& ArrowInSlot(int slot)
    {
        for (const auto& arrow : Board().Arrows())
            if (arrow.index == slot) return arrow;
        throw std::logic_error("no arrow in slot " + std::to_string(slot));
    }

    // The local cursor walks to `target` one key at a time along a shortest
    // way over the board (cursors pass walls, not gaps), each step waiting for
    // the room to move it.
    void WalkCursorTo(int target)
    {
        const auto& board = Board().GetBoard();
        const int from = Board().MyCursor().activeTile;
        ASSERT_GE(from, 0);
        std::vector<int> cameBy(board.Tiles().size(), -1); // the direction that reached each tile
        std::vector<int> previous(board.Tiles().size(), -1);
        std::deque<int> queue{from};
        cameBy[static_cast<std::size_t>(from)] = 4;
        while (!queue.empty()) {
            const int at = queue.front();
            queue.pop_front();
            for (const Direction d : BoardDirections) {
                const int next = board.GetNeighbour(at, d, true);
                if (next < 0 || cameBy[static_cast<std::size_t>(next)] >= 0) continue;
                cameBy[static_cast<std::size_t>(next)] = static_cast<int>(d);
                previous[static_cast<std::size_t>(next)] = at;
                queue.push_back(next);
            }
        }
        ASSERT_GE(cameBy[static_cast<std::size_t>(target)], 0) << "tile " << target << " cannot be reached";
        std::vector<Direction> keys;
        for (int t = target; t != from; t = previous[static_cast<std::size_t>(t)])
            keys.insert(keys.begin(), static_cast<Direction>(cameBy[static_cast<std::size_t>(t)]));
        for (const Direction d : keys) {
            const int was = Board().MyCursor().activeTile;
            switch (d) {
            case Direction::Left: manager->MoveCursorLeft(); break;
            case Direction::Right: manager->MoveCursorRight(); break;
            case Direction::Down: manager->MoveCursorDown(); break;
            default: manager->MoveCursorUp(); break;
            }
            ASSERT_TRUE(PumpUntil([&] { return Board().MyCursor().activeTile != was; })) << "the room never moved the cursor";
        }
        ASSERT_EQ(Board().MyCursor().activeTile, target);
    }

    // One recorded placement: the local detective's through the manager's
    // keys, the partner's as the partner's client sends it.
    void Place(const Placement& step)
    {
        const int tile = Board().GetBoard().TileAt(step.cell);
        ASSERT_GE(tile, 0);
        const Arrow& arrow = ArrowInSlot(step.arrowIndex);
        if (arrow.owner == GetParam()) {
            WalkCursorTo(tile);
            arrow.symbol == Symbol::A ? manager->ArrowActionA() : manager->ArrowActionB();
        } else {
            PartnerSend("MoveCatMouseArrowCommand", Rooms::Payload()
                                                        .Set("arrowIndex", std::to_string(step.arrowIndex))
                                                        .Set("tileIndex", std::to_string(tile)));
        }
        ASSERT_TRUE(PumpUntil([&] { return ArrowInSlot(step.arrowIndex).tile == tile; }))
            << "arrow " << step.arrowIndex << " never reached tile " << tile;
    }

    Manager* manager = nullptr;
    int errors = 0;
};

TEST_P(CatMouseRoom, TheRecordedSolutionClearsLevelZeroAndTheNextLevelLoadsWithEveryArrowHome)
{
    const LevelFile& first = ShippedLevels().levels.front();
    for (const auto& step : first.solution) Place(step);
    EXPECT_EQ(errors, 0);

    // The local detective's arrow key on a goal is refused, and nothing moves.
    const int goal = [&] {
        for (const auto& t : Board().GetBoard().Tiles())
            if (t.kind == TileKind::Goal) return t.index;
        return -1;
    }();
    ASSERT_GE(goal, 0);
    WalkCursorTo(goal);
    manager->ArrowActionA();
    EXPECT_EQ(errors, 1);

    manager->StartLevel();
    ASSERT_TRUE(PumpUntil([&] { return Room().levelStarted(); }));
    // While the mice walk, arrow keys only play the error.
    manager->ArrowActionA();
    EXPECT_EQ(errors, 2);

    // The mice walk on this client's clock; the second on a goal asks the room for the next level.
    for (int frame = 0; frame < 60 * 60 && Room().level() == 0; ++frame) harness.Advance(kFrame);
    ASSERT_TRUE(PumpUntil([&] { return Room().level() == first.level.nextLevelIndex; }));
    EXPECT_TRUE(Board().Finished());
    EXPECT_TRUE(manager->OnLevelCleared()) << "the cleared board stays up before the next loads";
    EXPECT_EQ(manager->LoadedLevelIndex(), 0);

    for (int frame = 0; frame < 90 && manager->LoadedLevelIndex() == 0; ++frame) harness.Advance(kFrame);
    ASSERT_EQ(manager->LoadedLevelIndex(), 1);
    EXPECT_FALSE(manager->OnLevelCleared());
    EXPECT_FALSE(Room().levelStarted());
    for (std::size_t i = 0; i < Room().arrows().Count(); ++i)
        EXPECT_EQ(Room().arrows()[i].tileIndex().value_or(""), "-1") << "slot " << i;
    for (const auto& arrow : Board().Arrows()) EXPECT_EQ(arrow.tile, -1) << "slot " << arrow.index;
    for (const auto& mouse : Board().Mice()) EXPECT_EQ(mouse.GetPhase(), Mouse::Phase::Waiting);
}

// Every regular level in turn, each with its recorded solution, then the
// victory asks the room to mark the game solved (the lock it opens reads that).
TEST_P(CatMouseRoom, EveryLevelInTurnClearsWithItsRecordedSolutionAndTheLastSolvesTheGame)
{
    const auto& levels = ShippedLevels().levels;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i].Label());
        ASSERT_EQ(manager->LoadedLevelIndex(), static_cast<int>(i));
        for (const auto& step : levels[i].solution) Place(step);
        manager->StartLevel();
        ASSERT_TRUE(PumpUntil([&] { return Room().levelStarted(); }));
        const int next = levels[i].level.nextLevelIndex;
        for (int frame = 0; frame < 120 * 60 && Room().level() != next; ++frame) harness.Advance(kFrame);
        ASSERT_TRUE(PumpUntil([&] { return Room().level() == next; })) << "the mice never cleared it";
        EXPECT_FALSE(Room().solved()) << "solved before the victory";
        for (int frame = 0; frame < 4 * 60 && manager->OnLevelCleared(); ++frame) harness.Advance(kFrame);
    }
    EXPECT_TRUE(manager->AllCleared());
    ASSERT_TRUE(PumpUntil([&] { return Room().solved(); }));
    EXPECT_EQ(errors, 0);
}

TEST_P(CatMouseRoom, TheStartRunsTheMiceAndThePartnersResetPutsThemBack)
{
    manager->StartLevel();
    ASSERT_TRUE(PumpUntil([&] { return Room().levelStarted(); }));
    for (int frame = 0; frame < 30; ++frame) harness.Advance(kFrame);
    EXPECT_NE(Board().Mice()[0].GetPhase(), Mouse::Phase::Waiting);
    EXPECT_FALSE(Board().MyCursor().shown) << "cursors hide while the mice walk";

    // The partner resets: this board follows the room.
    PartnerSend("SetCatMouseLevelStartedCommand", Rooms::Payload().Set("started", false));
    ASSERT_TRUE(PumpUntil([&] { return !Room().levelStarted() && !manager->LevelStarted(); }));
    for (const auto& mouse : Board().Mice()) EXPECT_EQ(mouse.GetPhase(), Mouse::Phase::Waiting);
    EXPECT_TRUE(Board().MyCursor().shown);
    EXPECT_EQ(Room().level(), 0);
}

TEST_P(CatMouseRoom, EachDetectiveSeesOnlyTheirHalfOfLevelZero)
{
    const Visibility& seen = ShippedLevels().levels.front().visibility;
    for (const Element e : {Element::Goal, Element::Hole}) {
        EXPECT_EQ(manager->Sees(e), seen.Sees(GetParam(), e)) << ToName(e);
    }
    // Level 0 splits goals and holes between the two.
    EXPECT_NE(manager->Sees(Element::Goal), manager->Sees(Element::Hole));
}

INSTANTIATE_TEST_SUITE_P(Detectives, CatMouseRoom, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return info.param == Detective::Ally ? "Ally" : "OldDog"; });

} // namespace
} // namespace Brindlecove::Level1::CatMouse
