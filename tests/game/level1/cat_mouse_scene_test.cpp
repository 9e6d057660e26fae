// SPDX-License-Identifier: MIT
// The computer in the main room as a player meets it: its screens, its pad
// keys under the pointer and the keyboard, the note with the secret code in
// one room only, and the bonus level the code opens; the pictures of each
// screen are saved (docs/screenshots/level1_<Detective>_catmouse_*.png).
#include "content/level1/scene/cat_mouse.hpp"

#include <gtest/gtest.h>

#include <string>

#include "engine/localization/string_store.hpp"
#include "game/interaction/hints/hint.hpp"
#include "game/level1/cat_mouse/levels.hpp"
#include "game/level1/cat_mouse/manager.hpp"
#include "schema/level1_data/puzzle_data.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"

namespace Brindlecove::Content::Level1::Testing {
namespace {

namespace CM = Brindlecove::Level1::CatMouse;

constexpr const char* kZoom = "MainRoom/Views/CrossWindow/CatMouseZoom";

class CatMouseComputerScene : public Level1Scene {
protected:
    void SetUp() override
    {
        Level1Scene::SetUp();
        Frame().EnterForTesting(Chapter::MainRoom);
        auto& views = *Frame().CurrentViews();
        for (int v = 0; v < views.ViewCount(); ++v)
            if (views._viewObjects[static_cast<std::size_t>(v)].Get() == &Find("MainRoom/Views/CrossWindow")) views.UpdateView(v);
        Settle(0.5);
        Click("MainRoom/Views/CrossWindow/Computer");
        ASSERT_TRUE(Find(kZoom).ActiveSelf());
        manager = Find(kZoom).GetComponentInChildren<CM::Manager>();
        ASSERT_NE(manager, nullptr);
    }
    std::string Key(CM::PadKey key) const { return std::string(kZoom) + "/Panel/Pad/" + std::string(CM::ToName(key)); }
    void Tap(CM::PadKey key) { Click(Key(key).c_str()); }
    [[nodiscard]] bool Shown(const std::string& screen)
    {
        return Find((std::string(kZoom) + "/Panel/Board/Game/Screens/" + screen).c_str()).ActiveSelf();
    }
    // Start screen, loading and menu by pad keys, to the first board.
    void ToTheBoard()
    {
        Tap(CM::PadKey::Right);
        Settle(2.2);
        ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Menu);
        Tap(CM::PadKey::Right);
        Settle(2.0);
        ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Playing);
    }
    [[nodiscard]] int Cursor() { return manager->CurrentLevel()->MyCursor().activeTile; }
    // The hints panel's hint i as the local detective reads it.
    [[nodiscard]] std::string PanelHint(int i)
    {
        auto* hint = Find(("Hud/CatMouseHints/List/Hint" + std::to_string(i)).c_str()).GetComponent<UI::Hint>();
        return GetParam() == Detective::Ally ? hint->hintAlly : hint->hintOldDog;
    }

    CM::Manager* manager = nullptr;
};

TEST_P(CatMouseComputerScene, ThePadKeysPassTheScreensAndEachScreenShowsInTurn)
{
    Level1Screenshots screenshots(harness.GetEngine());
    const std::string who(ToName(GetParam()));
    harness.Advance(0.05);
    EXPECT_TRUE(Shown("StartScreen"));
    screenshots.Shoot("level1_" + who + "_catmouse_start", 500);

    Tap(CM::PadKey::A);
    harness.Advance(0.05);
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_FALSE(Shown("StartScreen"));
    Settle(2.2);
    EXPECT_TRUE(Shown("Menu"));
    Tap(CM::PadKey::A);
    Settle(0.9); // the mice half way to the first flag
    EXPECT_TRUE(Shown("LevelCleared"));
    EXPECT_FALSE(Find((std::string(kZoom) + "/Panel/Board/Game/Screens/LevelCleared/BonusFlag").c_str()).ActiveSelf())
        << "the bonus flag shows only once the code is found";
    screenshots.Shoot("level1_" + who + "_catmouse_cleared", 500);
    Settle(1.5);
    ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Playing);
    for (const char* screen : {"StartScreen", "Loading", "Menu", "LevelCleared", "Victory"}) EXPECT_FALSE(Shown(screen)) << screen;
    EXPECT_FALSE(LocalState().level1().catMouse().levelStarted()) << "the keys that passed the screens started the level";
}

// A held pad key and a held keyboard key both act at once and again after
// 0.75 s; the release stops them.
TEST_P(CatMouseComputerScene, AHeldPadKeyOrKeyboardKeyRepeats)
{
    ToTheBoard();
    const auto& board = manager->CurrentLevel()->GetBoard();
    const int from = Cursor();
    const int one = board.GetNeighbour(from, CM::Direction::Left, true);
    const int two = board.GetNeighbour(one, CM::Direction::Left, true);
    ASSERT_GE(two, 0);
    Press(Key(CM::PadKey::Left).c_str());
    ASSERT_TRUE(PumpUntil([&] { return Cursor() == one; }));
    Settle(0.6);
    EXPECT_EQ(Cursor(), one) << "repeated before the hold time";
    Settle(0.2);
    Release(Key(CM::PadKey::Left).c_str());
    ASSERT_TRUE(PumpUntil([&] { return Cursor() == two; })) << "a held pad key did not repeat";
    Settle(1.0);
    EXPECT_EQ(Cursor(), two) << "repeated after the release";

    input->System().SetKey(Input::Key::RightArrow, true, Now());
    harness.Advance(0.02);
    ASSERT_TRUE(PumpUntil([&] { return Cursor() == one; }));
    Settle(0.8);
    input->System().SetKey(Input::Key::RightArrow, false, Now());
    harness.Advance(0.02);
    ASSERT_TRUE(PumpUntil([&] { return Cursor() == from; })) << "a held keyboard key did not repeat";
    Settle(1.0);
    EXPECT_EQ(Cursor(), from);
}

// The note is on Ally's computer only, and shows the code of the level data;
// typed on the pad after the last level, it opens the bonus level.
TEST_P(CatMouseComputerScene, TheCodeOnAllysNoteOpensTheBonusLevelOnThisScreen)
{
    const auto& code = manager->_secretCode;
    ASSERT_EQ(code, CM::ParseCode(Schema::Data::DefaultPuzzleData().catMouse.secretCode));
    auto* note = Find(kZoom).FindChild("Panel/Board/CodeNote");
    if (GetParam() == Detective::Ally) {
        ASSERT_NE(note, nullptr);
        EXPECT_EQ(note->ChildCount(), code.size() + 1) << "the paper and one key per code key";
    } else {
        EXPECT_EQ(note, nullptr) << "OldDog must be told the code";
    }

    ToTheBoard();
    // The partner's screen clears every level: this one follows to the victory.
    const int regular = static_cast<int>(CM::ShippedLevels().levels.size());
    for (int level = 1; level <= regular; ++level) {
        PartnerSend("SetCatMouseLevelCommand", Rooms::Payload().Set("level", level));
        ASSERT_TRUE(PumpUntil([&] { return LocalState().level1().catMouse().level() == level; }));
        Settle(0.1);
    }
    // The last cleared screen (2.4 s), then the victory.
    for (int i = 0; i < 100 && manager->CurrentScreen() == CM::Screen::Cleared; ++i) harness.Advance(0.05);
    ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Victory);
    EXPECT_TRUE(Shown("Victory"));
    Level1Screenshots screenshots(harness.GetEngine());
    screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_catmouse_victory", 500);
    ASSERT_TRUE(PumpUntil([&] {
        harness.Advance(0.05);
        return LocalState().level1().catMouse().solved();
    }));
    for (const CM::PadKey key : code) Tap(key);
    ASSERT_TRUE(manager->SecretFound());
    Settle(0.3);
    EXPECT_TRUE(Find((std::string(kZoom) + "/Panel/Board/Game/Screens/LevelCleared/BonusFlag").c_str()).ActiveSelf());
    Settle(2.0);
    ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Playing);
    EXPECT_EQ(manager->LoadedLevelIndex(), regular);
    EXPECT_EQ(LocalState().level1().catMouse().level(), regular) << "the room stays on the partner's level";
    // The hints panel was written again for the level in play: the code first,
    // then the bonus level's solution with all four arrows the local player's.
    const auto& store = L10n::StringStore::Shared();
    EXPECT_EQ(PanelHint(0), store.GetText("Main", "L1_HINT_CATMOUSE_CODE"));
    EXPECT_EQ(PanelHint(1), store.GetText("Main", "L1_HINT_CATMOUSE_BONUS"));
    const CM::LevelFile& bonus = *CM::ShippedLevels().bonus;
    for (const auto& step : bonus.solution) {
        for (const auto& arrow : bonus.level.arrows) {
            if (arrow.index != step.arrowIndex) continue;
            const std::string placed = store.Format("Main", "L1_HINT_CATMOUSE_YOURS", std::string(CM::ToName(arrow.symbol)),
                                                    std::to_string(step.cell.col + 1), std::to_string(step.cell.row + 1));
            EXPECT_NE(PanelHint(2).find(placed), std::string::npos) << PanelHint(2);
        }
    }
    // The bonus board shows everything on this screen, as nobody else sees it.
    auto& drawing = *Find(kZoom).FindChild("Panel/Board/Game/Drawing");
    EXPECT_NE(drawing.FindChild("Tiles"), nullptr);
    Tap(CM::PadKey::Up);
    harness.Advance(0.05);
    screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_catmouse_bonus", 500);
}

INSTANTIATE_TEST_SUITE_P(Detectives, CatMouseComputerScene, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Content::Level1::Testing
