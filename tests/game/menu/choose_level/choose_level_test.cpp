// SPDX-License-Identifier: MIT
#include "game/menu/choose_level/choose_level.hpp"
#include "game/flow/levels/save_manager.hpp"
#include "game/menu/options/screens.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/core/preferences.hpp"
#include "content/menu/main/menu_widgets.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/menu/options/widgets.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove::MainMenu {
namespace {

using Matchmaker::MatchmakerManager;
using TestSupport::ClientHarness;
using TestSupport::LoopbackServer;

// The level from StartingLevelFor goes through ToName into LabelFor, so this checks the two
// mappings together: save point 1 must read "Level 2" and save point 4 "Level 5".
TEST(ChooseLevelIndicatorLabelTest, CutscenesNameTheirLevelAnythingElseIsLevelOne)
{
    // The cast ties the test to the numeric order of SavePoint, so reordering the enumerators
    // changes which label is expected here.
    for (int i = 1; i <= 4; ++i) {
        const auto level = ChooseLevelModalHandler::StartingLevelFor(static_cast<SavePoint>(i));
        EXPECT_EQ(ChooseLevelIndicatorManager::LabelFor(ToName(level)), "Level " + std::to_string(i + 1));
    }
    // The match is exact: "cutscene2" differs from a known name by case alone, "Cutscene6" is one
    // past the last level, and "Level3" is close to a label but is not a level name.
    for (std::string_view other : {"", "Cutscene1Intro", "Level3", "cutscene2", "Unknown", "Cutscene6"})
        EXPECT_EQ(ChooseLevelIndicatorManager::LabelFor(other), "Level 1") << other;
}

// The host in a real lobby on loopback, with the modal the menu scene builds.
class ChooseLevelTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests can use manager and modal
    // without checking them again.
    void SetUp() override
    {
        // The tests of this fixture share one preferences file. Clearing it keeps a save point
        // stored by an earlier test from leaking into the next, and makes the "no entry" case a
        // real one.
        const auto folder = std::filesystem::path(::testing::TempDir()) / "choose_level_prefs";
        std::filesystem::create_directories(folder);
        Core::Preferences::SetDevicePath(folder / "preferences.json");
        Core::Preferences::Device().DeleteAll();

        input.emplace(harness.GetEngine(), Input::InputRuntime::Options{false, {}});
        // Clicks are given in world units.
        input->Pointers().SetScreenToWorld([](Core::Vec2 screen) { return screen; });
        manager = &harness.GetEngine().CreateObject("Matchmaker").AddComponent<MatchmakerManager>();
        // The endpoint has to be replaced before CreateLobby, so that the lobby is made on the
        // loopback server.
        manager->ProductionMatchmakerEndpoints = {server.Endpoint()};
        auto create = manager->CreateLobby(Detective::OldDog);
        harness.Await(create);
        ASSERT_TRUE(MatchmakerManager::IsInLobby());

        modalRoot = &harness.GetEngine().CreateObject("ChooseLevelModal");
        BuildChooseLevelModal(*modalRoot);
        modal = modalRoot->GetComponent<ChooseLevelModalHandler>();
        ASSERT_NE(modal, nullptr);
    }
    void TearDown() override
    {
        // Leaving is given three frames rather than awaited. It also runs after the test that has
        // already left the lobby itself.
        auto leave = MatchmakerManager::Leave();
        harness.PumpFrames(3);
    }

    // Filters the server's whole message log on every call, in the log's order. A command without
    // a level text becomes "?", so it still counts and shows up in a comparison.
    [[nodiscard]] std::vector<std::string> StartingLevelsSent()
    {
        std::vector<std::string> out;
        for (const auto& m : server.Controls().Messages())
            if (m.name == "SetStartingLevelCommand")
                out.emplace_back(m.payload.GetText("level").value_or("?"));
        return out;
    }
    // Passes with more than count commands too, so callers that need an exact number compare the
    // whole list afterwards. Returns false when the pump gives up.
    bool WaitForSent(std::size_t count)
    {
        return harness.PumpUntil([&] { return StartingLevelsSent().size() >= count; });
    }
    // Counts by ActiveInHierarchy, so the modal itself must be open for a button to count. A
    // missing button records a failure but the count goes on.
    [[nodiscard]] int VisibleButtons() const
    {
        int visible = 0;
        for (int i = 1; i <= 5; ++i) {
            Core::GameObject* button = modalRoot->FindChild("Level" + std::to_string(i) + "Button");
            EXPECT_NE(button, nullptr);
            if (button != nullptr && button->ActiveInHierarchy())
                ++visible;
        }
        return visible;
    }
    // The child's world position can be used directly because SetUp maps screen to world
    // unchanged. The name must exist, since the lookup result is dereferenced at once.
    void Click(const std::string& child) { ClickAt(modalRoot->FindChild(child)->GetTransform().Position()); }
    void ClickAt(Core::Vec2 at)
    {
        input->Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, 1.0);
        input->Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, 1.05);
    }

    // Members are destroyed in reverse order: input goes before the harness whose engine it uses,
    // and the harness before the server it talks to.
    LoopbackServer server;
    ClientHarness harness;
    std::optional<Input::InputRuntime> input;
    // These three point at objects living in the harness's engine; the fixture does not own them.
    MatchmakerManager* manager = nullptr;
    Core::GameObject* modalRoot = nullptr;
    ChooseLevelModalHandler* modal = nullptr;
};

// One stored save point and what opening must make of it. The preselected value is the level name
// sent to the server, not the button's label.
struct SavePointCase {
    std::optional<std::string> stored; // nullopt: no entry
    int visibleButtons;
    const char* preselected;
};

class ChooseLevelTableTest : public ChooseLevelTest, public ::testing::WithParamInterface<SavePointCase> {};

TEST_P(ChooseLevelTableTest, OpeningOffersLevelsUpToTheSavePointAndPreselectsTheFurthest)
{
    const auto& c = GetParam();
    if (c.stored)
        Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, *c.stored);
    EXPECT_FALSE(modalRoot->ActiveSelf()) << "the modal starts closed";
    modal->Open();
    EXPECT_EQ(VisibleButtons(), c.visibleButtons);
    // Sent at once on opening, before any button is pressed.
    ASSERT_TRUE(WaitForSent(1));
    // Comparing the whole list also proves that opening sent one command and no more.
    EXPECT_EQ(StartingLevelsSent(), std::vector<std::string>{c.preselected});

    // The furthest level is shown chosen once the lobby holds it, and only it.
    const std::string furthest = "Level" + std::to_string(c.visibleButtons) + "Button";
    // The selection is not there right after Open, so the test pumps until it appears, then one
    // more frame before reading the marks.
    ASSERT_TRUE(harness.PumpUntil([&] { return modal->SelectedButton() != nullptr; }));
    harness.PumpFrames(1);
    for (int i = 1; i <= 5; ++i) {
        const std::string name = "Level" + std::to_string(i) + "Button";
        EXPECT_EQ(modalRoot->FindChild(name)->FindChild("Selected")->ActiveInHierarchy(), name == furthest) << name;
    }
    // The card ends just under the last button offered.
    Core::GameObject* panel = modalRoot->FindChild("Panel");
    const auto* card = panel->GetComponent<Render::SpriteRenderer>();
    ASSERT_TRUE(card->size.has_value());
    const float cardBottom = panel->GetTransform().Position().y - card->size->y / 2;
    // The button height of 0.85 is written here by hand, so a new height in the modal must be
    // repeated. With a button centred at y = 0 the last bottom is -0.425, and the card must end
    // between -1.425 and -0.425.
    const float lastBottom = modalRoot->FindChild(furthest)->GetTransform().Position().y - 0.85f / 2;
    EXPECT_LT(cardBottom, lastBottom);
    EXPECT_GT(cardBottom, lastBottom - 1.0f) << "an empty stretch of card under the last level";
}

// A name in the wrong case and an unknown one behave like a missing entry: one button, and the
// first level sent.
INSTANTIATE_TEST_SUITE_P(SavePoints, ChooseLevelTableTest,
                         ::testing::Values(SavePointCase{std::nullopt, 1, "Cutscene1Intro"},
                                           SavePointCase{"Intro", 1, "Cutscene1Intro"},
                                           SavePointCase{"Cutscene2", 2, "Cutscene2"},
                                           SavePointCase{"Cutscene3", 3, "Cutscene3"},
                                           SavePointCase{"Cutscene4", 4, "Cutscene4"},
                                           SavePointCase{"Cutscene5", 5, "Cutscene5"},
                                           SavePointCase{"cutscene2", 1, "Cutscene1Intro"},
                                           SavePointCase{"Cutscene9", 1, "Cutscene1Intro"}));

TEST_F(ChooseLevelTest, ClickingALevelSendsItClosesTheModalAndTheIndicatorFollows)
{
    auto& indicatorRoot = harness.GetEngine().CreateObject("Indicator");
    BuildChooseLevelIndicator(indicatorRoot);
    auto* indicator = indicatorRoot.GetComponentInChildren<ChooseLevelIndicatorManager>();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->Label(), "Level 1");

    // The save point has to be stored before Open, which decides from it what to offer and send.
    Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, "Cutscene4");
    modal->Open();
    ASSERT_TRUE(WaitForSent(1));
    // Opening alone moves the indicator to the preselected level, but some frames later, hence the
    // pump.
    ASSERT_TRUE(harness.PumpUntil([&] { return indicator->Label() == "Level 4"; }));

    Click("Level3Button");
    // No frame is pumped after the click: the modal closes within it, while the command and the
    // indicator are waited for.
    EXPECT_FALSE(modalRoot->ActiveSelf());
    ASSERT_TRUE(WaitForSent(2));
    EXPECT_EQ(StartingLevelsSent().back(), "Cutscene3");
    ASSERT_TRUE(harness.PumpUntil([&] { return indicator->Label() == "Level 3"; }));
    auto* text = indicatorRoot.GetComponentInChildren<Render::TextRenderer>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Level 3");
    // The shown label follows the language at once, there and back.
    auto& store = L10n::StringStore::Shared();
    // The string store is shared by the whole process, so it may already be loaded by another
    // test.
    if (!store.HasKey("Main", "UI_LEVEL")) {
        ASSERT_TRUE(store.LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization").Ok());
    }
    // No frame is pumped from here to the end of the language checks, so the indicator still shows
    // level 3 while the modal is open again.
    modal->Open();
    const auto* button = modalRoot->FindChild("Level2Button")->GetComponentInChildren<Render::TextRenderer>(true);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(store.SetTargetLanguage("French"));
    EXPECT_EQ(text->GetText(), "Niveau 3");
    EXPECT_EQ(button->GetText(), "Niveau 2");
    // Going back to English also leaves the shared store in that language for later tests.
    ASSERT_TRUE(store.SetTargetLanguage("English"));
    EXPECT_EQ(text->GetText(), "Level 3");
    EXPECT_EQ(button->GetText(), "Level 2");
    Click("CloseButton");

    // Reopened at a lower save point: the hidden buttons come back only up to it.
    Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, "Cutscene2");
    modal->Open();
    EXPECT_EQ(VisibleButtons(), 2);
    Click("CloseButton");
    EXPECT_FALSE(modalRoot->ActiveSelf());
}

// The menu opens the modal over the character screen, whose own buttons lie
// under the level buttons and around the panel.
TEST_F(ChooseLevelTest, TheOpenModalTakesTheClicksOfTheScreenUnderIt)
{
    // A full-screen target standing in for the character screen. Its half size is 9.6 by 5.4, so
    // it covers the point at (8, -4.5) as well as the level buttons.
    auto& screen = harness.GetEngine().CreateObject("Screen");
    auto& target = screen.AddComponent<Input::PointerTarget>();
    target.layer = Input::PointerLayer::Interface;
    target.sortingLayer = Content::MenuWidgets::ScreenLayer;
    target.size = {19.2f, 10.8f};
    int screenClicks = 0;
    screen.AddComponent<UI::ClickAction>().onClick = [&] { ++screenClicks; };
    const Core::Vec2 besideThePanel{8.0f, -4.5f};

    Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, "Cutscene2");
    modal->Open();
    ASSERT_TRUE(WaitForSent(1));
    ClickAt(besideThePanel);
    EXPECT_TRUE(modalRoot->ActiveSelf());
    Click("Level2Button");
    EXPECT_FALSE(modalRoot->ActiveSelf());
    // Level 2 was already sent as the preselection; pressing its button sends it a second time.
    ASSERT_TRUE(WaitForSent(2));
    EXPECT_EQ(StartingLevelsSent().back(), "Cutscene2");
    EXPECT_EQ(screenClicks, 0);
    // Closed, it leaves the screen its clicks.
    ClickAt(besideThePanel);
    EXPECT_EQ(screenClicks, 1);
}

TEST_F(ChooseLevelTest, OutsideALobbyNothingIsSentAndTheIndicatorStaysPut)
{
    auto leave = MatchmakerManager::Leave();
    // Leaving is awaited before the messages are counted, so its own traffic is not mistaken for
    // something the modal sent.
    harness.Await(leave);
    ASSERT_FALSE(MatchmakerManager::IsInLobby());
    const auto before = server.Controls().Messages().size();
    Core::Preferences::Device().SetString(SaveManager::ReachedSavePointKey, "Cutscene5");
    modal->Open();
    // The buttons come from the stored save point alone, so they appear without a lobby too.
    EXPECT_EQ(VisibleButtons(), 5);
    // The five frames give an unwanted command time to arrive; the total then covers messages of
    // every kind, not just level commands.
    harness.PumpFrames(5);
    EXPECT_EQ(server.Controls().Messages().size(), before);
}

} // namespace
} // namespace Brindlecove::MainMenu
