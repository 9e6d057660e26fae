// SPDX-License-Identifier: MIT
#include "game/level1/cat_mouse/manager.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/level1/cat_mouse/levels.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/achievements/game_services_kit.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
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
        manager->_secretCode = ParseCode(Schema::Data::DefaultPuzzleData().catMouse.secretCode);
        manager->_errorFeedback = [this] { ++errors; };
        object.SetActive(true);
        ASSERT_TRUE(PumpUntil([&] { return manager->CurrentLevel() != nullptr; }));
        ASSERT_EQ(manager->LoadedLevelIndex(), 0);
        if (PassScreens()) ToTheBoard();
    }
    virtual bool PassScreens() const { return true; }

    // Game time on this client's clock until pred holds (at most `seconds`).
    bool AdvanceUntil(const std::function<bool()>& pred, double seconds)
    {
        for (int frame = 0; frame < static_cast<int>(seconds * 60) && !pred(); ++frame) harness.Advance(kFrame);
        return pred();
    }

    // As AdvanceUntil, then real time for the room's answer to what was sent meanwhile.
    bool Eventually(const std::function<bool()>& pred, double seconds) { return AdvanceUntil(pred, seconds) || PumpUntil(pred); }

    // A key on the start screen, the loading, a key in the menu and the first
    // level-cleared screen, as a player comes to the board.
    void ToTheBoard()
    {
        manager->StartLevel();
        ASSERT_TRUE(AdvanceUntil([&] { return manager->CurrentScreen() == Screen::Menu; }, 5));
        manager->StartLevel();
        ASSERT_TRUE(AdvanceUntil([&] { return manager->CurrentScreen() == Screen::Playing; }, 5));
        EXPECT_FALSE(Room().levelStarted()) << "the keys that passed the screens started the level";
    }

    // Every regular level in turn with its recorded solution, up to the
    // victory screen (or only until the room has taken the last level).
    // onCleared runs on each level-cleared screen, the level's index given.
    void PlayEveryLevel(bool toTheVictory = true, const std::function<void(std::size_t)>& onCleared = {})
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
            if (onCleared) onCleared(i);
            if (!toTheVictory && i + 1 == levels.size()) return;
            ASSERT_TRUE(AdvanceUntil([&] { return !manager->OnLevelCleared(); }, 5));
        }
        EXPECT_EQ(manager->CurrentScreen(), Screen::Victory);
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

    [[nodiscard]] bool IsAlly() const { return GetParam() == Detective::Ally; }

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

    // The next board loads under the cleared screen, which then gives way to it.
    for (int frame = 0; frame < 90 && manager->LoadedLevelIndex() == 0; ++frame) harness.Advance(kFrame);
    ASSERT_EQ(manager->LoadedLevelIndex(), 1);
    EXPECT_TRUE(manager->OnLevelCleared());
    EXPECT_EQ(manager->Cleared().flag, 1);
    EXPECT_EQ(manager->Cleared().raising, 0) << "level 0's flag goes up";
    ASSERT_TRUE(AdvanceUntil([&] { return manager->CurrentScreen() == Screen::Playing; }, 5));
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
    PlayEveryLevel();
    EXPECT_TRUE(manager->AllCleared());
    EXPECT_EQ(manager->Cleared().flag, static_cast<int>(ShippedLevels().levels.size())) << "the mice walked to the last flag";
    ASSERT_TRUE(Eventually([&] { return Room().solved(); }, 10)) << "the victory never asked the room";
    EXPECT_EQ(errors, 0);
}

// The code opens the bonus level on this screen only: its arrows, cursor,
// start and clearing never reach the room, so the partner's board stays on
// the last regular level; clearing it unlocks MICE_HUNT.
TEST_P(CatMouseRoom, TheSecretCodeAfterTheLastLevelOpensTheBonusLevelOnThisScreenAlone)
{
    const auto& code = manager->_secretCode;
    ASSERT_GE(code.size(), 4u);
    const auto type = [&](PadKey key) {
        manager->PressKey(key);
        manager->ReleaseKey(key);
    };
    // This device's achievements, in a file of the test's own.
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("cat_mouse_bonus_" + std::string(ToName(GetParam())));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    LocalGameServicesKit kit(folder / "achievements.cfg", "Inspector");
    MobileGameServices::ResetForTests();
    auto& services = harness.GetEngine().CreateObject("GameServices", false).AddComponent<MobileGameServices>();
    services.kit = &kit;
    services.GetGameObject().SetActive(true);
    ASSERT_TRUE(AdvanceUntil([] { return MobileGameServices::isAuthenticated; }, 1));

    // Typed before the last level (on a cleared screen, where keys send nothing), the code opens nothing.
    PlayEveryLevel(true, [&](std::size_t level) {
        if (level + 1 == ShippedLevels().levels.size()) return;
        ASSERT_TRUE(manager->OnLevelCleared());
        for (const PadKey key : code) type(key);
        EXPECT_FALSE(manager->SecretFound()) << "after level " << level;
    });
    ASSERT_TRUE(Eventually([&] { return Room().solved(); }, 10)) << "the victory never asked the room";
    EXPECT_EQ(kit.Progress("MICE_HUNT"), 0.0);
    const int regular = static_cast<int>(ShippedLevels().levels.size());
    const auto cursorsBefore = std::pair{Room().cursor1().tileIndex(), Room().cursor2().tileIndex()};
    // Keys typed before the code do not matter; only its own last keys count.
    for (const PadKey key : {PadKey::B, PadKey::B, code.front()}) type(key);
    for (std::size_t i = 0; i + 1 < code.size(); ++i) {
        type(code[i]);
        EXPECT_FALSE(manager->SecretFound()) << "after key " << i;
    }
    type(code.back());
    ASSERT_TRUE(manager->SecretFound());
    EXPECT_EQ(manager->LoadedLevelIndex(), regular);
    EXPECT_EQ(manager->Cleared().kind, ClearedScreen::Kind::SecretFound);
    EXPECT_EQ(harness.Count("loaded bonus level"), 1);
    ASSERT_TRUE(AdvanceUntil([&] { return manager->CurrentScreen() == Screen::Playing; }, 5));
    // One screen plays it: every element shows and every arrow is the local detective's.
    for (const Element e : {Element::Goal, Element::Hole, Element::DoorOpener, Element::Wall, Element::Door})
        EXPECT_TRUE(manager->Sees(e)) << ToName(e);

    for (const auto& step : ShippedLevels().bonus->solution) Place(step);
    manager->StartLevel();
    EXPECT_TRUE(manager->LevelStarted());
    ASSERT_TRUE(AdvanceUntil([&] { return manager->BonusCleared(); }, 120)) << "the mice never cleared the bonus level";
    EXPECT_EQ(manager->Cleared().kind, ClearedScreen::Kind::SecretCleared);
    EXPECT_TRUE(AdvanceUntil([&] { return kit.Progress("MICE_HUNT") >= 100.0; }, 1)) << "MICE_HUNT was not unlocked";
    // A second code typed now changes nothing.
    for (const PadKey key : code) type(key);
    EXPECT_EQ(harness.Count("loaded bonus level"), 1);

    // The room saw none of it.
    for (int frame = 0; frame < 30; ++frame) harness.Advance(kFrame);
    PartnerSend("MoveCatMouseCursorCommand", Rooms::Payload().Set("tileIndex", std::string("0")).Set("cursor1", !IsAlly()));
    ASSERT_TRUE(PumpUntil([&] { return (IsAlly() ? Room().cursor2() : Room().cursor1()).tileIndex().value_or("") == "0"; }));
    EXPECT_EQ(Room().level(), regular);
    EXPECT_FALSE(Room().levelStarted());
    for (std::size_t i = 0; i < Room().arrows().Count(); ++i)
        EXPECT_EQ(Room().arrows()[i].tileIndex().value_or(""), "-1") << "slot " << i;
    EXPECT_EQ(IsAlly() ? Room().cursor1().tileIndex() : Room().cursor2().tileIndex(),
              IsAlly() ? cursorsBefore.first : cursorsBefore.second);
    EXPECT_EQ(errors, 0);
    // The services go before the kit they talk to.
    services.GetGameObject().Destroy();
    harness.Advance(kFrame);
    MobileGameServices::ResetForTests();
}

// The code typed over the last cleared screen goes straight to the bonus
// level; the room is still marked solved, so the lock opens all the same.
TEST_P(CatMouseRoom, TheCodeTypedBeforeTheVictoryStillSolvesTheGame)
{
    PlayEveryLevel(false);
    ASSERT_TRUE(manager->OnLevelCleared());
    for (const PadKey key : manager->_secretCode) {
        manager->PressKey(key);
        manager->ReleaseKey(key);
    }
    ASSERT_TRUE(manager->SecretFound());
    ASSERT_TRUE(Eventually([&] { return Room().solved(); }, 10)) << "the room was never asked to mark the game solved";
    EXPECT_EQ(Room().level(), static_cast<int>(ShippedLevels().levels.size()));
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

// Before the board: the start screen and the menu take a key each, the
// loading between them takes none, and the first cleared screen walks the
// mice to the first flag with no header and no flag going up.
class CatMouseScreens : public CatMouseRoom {
protected:
    bool PassScreens() const override { return false; }
};

TEST_P(CatMouseScreens, TheStartScreenTheLoadingAndTheMenuComeBeforeTheBoard)
{
    EXPECT_EQ(manager->CurrentScreen(), Screen::Start);
    const int cursor = Board().MyCursor().activeTile;
    manager->MoveCursorLeft();
    EXPECT_EQ(manager->CurrentScreen(), Screen::Loading);
    // The stripes change colour at 0, 0.5, 1.0, 1.5 and 2.0 s; keys do nothing meanwhile.
    EXPECT_EQ(manager->StripeChanges(), 1);
    for (const double at : {0.55, 1.05, 1.55}) {
        AdvanceUntil([&] { return manager->ScreenTime() >= at; }, 1);
        manager->StartLevel();
        manager->ArrowActionA();
        EXPECT_EQ(manager->CurrentScreen(), Screen::Loading) << at << " s";
    }
    EXPECT_EQ(manager->StripeChanges(), 4);
    ASSERT_TRUE(AdvanceUntil([&] { return manager->CurrentScreen() == Screen::Menu; }, 1));
    EXPECT_EQ(manager->StripeChanges(), 5);
    manager->MoveCursorRight();
    ASSERT_EQ(manager->CurrentScreen(), Screen::Cleared);
    EXPECT_EQ(manager->Cleared().flag, 0);
    EXPECT_EQ(manager->Cleared().raising, -1);
    EXPECT_FALSE(manager->Cleared().header);
    // Keys on the cleared screen leave the board alone.
    manager->StartLevel();
    manager->MoveCursorLeft();
    AdvanceUntil([&] { return manager->MiceWalk() >= 0.5f; }, 3);
    EXPECT_LT(manager->MiceWalk(), 1.0f);
    ASSERT_TRUE(AdvanceUntil([&] { return manager->CurrentScreen() == Screen::Playing; }, 3));
    for (int frame = 0; frame < 10; ++frame) harness.Advance(kFrame);
    EXPECT_EQ(Board().MyCursor().activeTile, cursor) << "a key before the board moved the cursor";
    EXPECT_FALSE(Room().levelStarted());
    EXPECT_EQ(errors, 0);
}

// A held key acts when it goes down and again every 0.75 s; the release stops it.
TEST_P(CatMouseScreens, AHeldCursorKeyRepeatsAfterTheHoldTime)
{
    ToTheBoard();
    const auto& board = Board().GetBoard();
    const int from = Board().MyCursor().activeTile;
    manager->PressKey(PadKey::Left);
    const int one = board.GetNeighbour(from, Direction::Left, true);
    ASSERT_GE(one, 0);
    ASSERT_TRUE(PumpUntil([&] { return Board().MyCursor().activeTile == one; }));
    const double pressedAt = manager->ScreenTime();
    AdvanceUntil([&] { return manager->ScreenTime() >= pressedAt + 0.7; }, 1);
    EXPECT_EQ(Board().MyCursor().activeTile, one) << "repeated before the hold time";
    const int two = board.GetNeighbour(one, Direction::Left, true);
    ASSERT_GE(two, 0);
    AdvanceUntil([&] { return manager->ScreenTime() >= pressedAt + 0.76; }, 1);
    manager->ReleaseKey(PadKey::Left);
    ASSERT_TRUE(PumpUntil([&] { return Board().MyCursor().activeTile == two; })) << "no repeat at 0.75 s";
    EXPECT_FALSE(manager->KeyHeld(PadKey::Left));
    for (int frame = 0; frame < 90; ++frame) harness.Advance(kFrame);
    EXPECT_EQ(Board().MyCursor().activeTile, two) << "repeated after the release";
}

INSTANTIATE_TEST_SUITE_P(Detectives, CatMouseScreens, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return info.param == Detective::Ally ? "Ally" : "OldDog"; });

INSTANTIATE_TEST_SUITE_P(Detectives, CatMouseRoom, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return info.param == Detective::Ally ? "Ally" : "OldDog"; });

} // namespace
} // namespace Brindlecove::Level1::CatMouse
