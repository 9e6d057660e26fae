// SPDX-License-Identifier: MIT
// The frame of Level 1 beyond the cell's puzzles: the in-game menu, the
// radio's close-up, the chapters and their doors, the views of the main room
// and the final room with what they report and show, and their pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "content/level1/scene/cell_scene.hpp"
#include "content/level1/scene/level_frame.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/player/player.hpp"
#include "game/flow/views/player_location.hpp"
#include "game/flow/views/views_switch.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "engine/localization/string_store.hpp"
#include "game/interaction/hints/hints.hpp"
#include "content/level1/scene/cell_texts.hpp"
#include "game/interaction/hints/progress_pill.hpp"
#include "game/interaction/one_liners/one_liner.hpp"
#include "game/interaction/one_liners/one_liner_handler.hpp"
#include "game/level1/walkie_talkie/screen_number.hpp"
#include "game/menu/modals/background_blur.hpp"
#include "game/network/level1_enums.hpp"
#include "schema/game_state.hpp"
#include "tests/game/level1/level1_scene_fixture.hpp"
#include "tests/game/level1/level1_screenshots.hpp"
#include "content/level1/scene/cat_mouse.hpp"
#include "game/level1/cat_mouse/levels.hpp"
#include "game/level1/cat_mouse/manager.hpp"
#include "engine/localization/string_store.hpp"

namespace Brindlecove::Content::Level1 {
namespace {

using Testing::Level1Scene;

class Level1Frame : public Level1Scene {
protected:
    bool Ally() const { return GetParam() == Detective::Ally; }
    int Own(const Schema::GameState& state)
    {
        const auto& radios = state.level1().walkieTalkie();
        return Ally() ? radios.number1() : radios.number2();
    }
    // The key the view on screen reports.
    PlayerStayLocation ShownKey()
    {
        auto* views = Frame().CurrentViews();
        auto& view = *views->_viewObjects[static_cast<std::size_t>(views->CurrentView())].Get();
        return view.GetComponent<PlayerMover>()->_key;
    }
    void TellPartnerStandsAt(PlayerStayLocation where)
    {
        PartnerSend("ChangePlayerLocationCommand",
                    Rooms::Payload().Set("value", std::string(ToName(where))).Set("isPlayer1", !Ally()));
    }
};

TEST_P(Level1Frame, TheMenuButtonOpensTheInGameMenuOverTheLevelAndHidesTheArrowsUntilResumed)
{
    Click(Paths::MenuButton);
    EXPECT_TRUE(Find("GameMenu/Menu").ActiveSelf());
    EXPECT_FALSE(Find(Paths::Left).ActiveInHierarchy()) << "the navigation goes while the menu is open";
    EXPECT_FALSE(Find(Paths::HintsButton).ActiveInHierarchy()) << "the hud's buttons sit sharp over the blurred menu";
    ASSERT_NE(UI::BackgroundBlur::Find(), nullptr);
    EXPECT_TRUE(UI::BackgroundBlur::Find()->blurActive);
    EXPECT_EQ(&UI::BackgroundBlur::Find()->GetGameObject(), &Find("BackgroundBlur")) << "the level's own blur";
    Click("GameMenu/Menu/Resume");
    EXPECT_FALSE(Find("GameMenu/Menu").ActiveSelf());
    EXPECT_TRUE(Find(Paths::Left).ActiveInHierarchy());
    EXPECT_TRUE(Find(Paths::MenuButton).ActiveInHierarchy());
    EXPECT_TRUE(Find(Paths::HintsButton).ActiveInHierarchy());
}

TEST_P(Level1Frame, TheRadioCloseUpLiftsTheRadioWhoseButtonsStillDialAndItsBackButtonPutsItBack)
{
    Turn(Paths::Right);
    auto& radio = Find("Cell/Views/WindowView/WalkieTalkie");
    const auto home = radio.GetTransform().Position();
    Click(Paths::RadioMagnifier);
    ASSERT_TRUE(Find(Paths::RadioZoom).ActiveSelf());
    EXPECT_FALSE(Find(Paths::Left).ActiveInHierarchy());
    EXPECT_FALSE(Find(Paths::MenuButton).ActiveInHierarchy());
    EXPECT_GT(radio.GetTransform().LossyScale().x, 1.5f);
    EXPECT_EQ(Frame().HintsInSightNow(), Find("Hud/WalkieHints").GetComponent<UI::Hints>()) << "the radio's hints";

    const int start = Ally() ? Data().walkieTalkie.start1 : Data().walkieTalkie.start2;
    Click(Paths::RadioPower);
    Click(Paths::RadioUp);
    Click(Paths::RadioUp);
    Click(Paths::RadioDown);
    ASSERT_TRUE(PumpUntil([&] { return Own(LocalState()) == start + 1; })) << Own(LocalState());

    Click(Paths::RadioZoomBack);
    EXPECT_FALSE(Find(Paths::RadioZoom).ActiveSelf());
    EXPECT_TRUE(Find(Paths::Left).ActiveInHierarchy());
    EXPECT_TRUE(Find(Paths::MenuButton).ActiveInHierarchy());
    EXPECT_EQ(radio.GetTransform().Position().x, home.x);
    EXPECT_EQ(radio.GetTransform().LossyScale().x, 1.0f);
    Click(Paths::RadioUp);
    EXPECT_TRUE(PumpUntil([&] { return Own(LocalState()) == start + 2; })) << "on the sill again";
}

TEST_P(Level1Frame, TheOpenCellDoorLeadsIntoTheMainRoomWhoseFinalDoorStaysShutAndWhoseCellDoorLeadsBack)
{
    // The door knock opens it after Cutscene2; here it is opened by hand.
    Find(Paths::CellDoorway).SetActive(true);
    Turn(Paths::CellDoorway);
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::MainRoom);
    EXPECT_FALSE(Find(Paths::Root).ActiveSelf());
    ASSERT_TRUE(Find("MainRoom").ActiveSelf());
    Turn(Paths::Right);
    EXPECT_EQ(ShownKey(), PlayerStayLocation::MagnetWall) << "the arrows turn the main room now";
    EXPECT_TRUE(PumpUntil([&] { return ReportedLocation() == static_cast<int>(PlayerStayLocation::MagnetWall); }));
    Turn(Paths::Left);

    Turn("MainRoom/Views/EscapeWall/FinalDoor");
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::MainRoom) << "three locks, none open yet";

    // Ally's way back is beside the final door, OldDog's on his doors wall.
    for (int turn = 0; turn < (Ally() ? 0 : 3); ++turn) Turn(Paths::Left);
    const char* cellDoor = Ally() ? "MainRoom/Views/EscapeWall/CellDoor" : "MainRoom/Views/DoorsWall/CellDoor";
    ASSERT_TRUE(Find(cellDoor).ActiveInHierarchy());
    Click(cellDoor);
    // Halfway in, the camera walks towards the door at the side; the hud stays on screen.
    Settle(0.2);
    const auto camera = Find("Main Camera").GetTransform().Position();
    EXPECT_LT(camera.x, -1.0f);
    EXPECT_EQ(Find("Hud").GetTransform().Position().x, camera.x);
    Settle();
    EXPECT_EQ(Find("Main Camera").GetTransform().Position().x, 0.0f) << "the cell seen from where the camera stood";
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::Cell);
    EXPECT_TRUE(Find(Paths::DoorView).ActiveInHierarchy());
    EXPECT_TRUE(PumpUntil([&] { return ReportedLocation() == static_cast<int>(PlayerStayLocation::EscapeWall); }));
}

// The hints panel opens over the door, whose leaf takes every press: its
// progress pills (made when the panel starts) are drawn and pressed above it.
TEST_P(Level1Frame, AHintsPanelsPillsLieAboveTheViewBehindIt)
{
    Click(Paths::HintsButton);
    auto& hints = *Find("Hud/DoorHints").GetComponent<UI::Hints>();
    ASSERT_TRUE(hints.hintsVisible);
    ASSERT_FALSE(hints.progressPills.empty());
    auto& pill = hints.progressPills.front()->GetGameObject();
    EXPECT_EQ(pill.GetComponent<Render::ShapeRenderer>()->sortingLayer,
              Find("Hud/DoorHints/Backdrop").GetComponent<Render::ShapeRenderer>()->sortingLayer);
    const auto at = pill.GetTransform().Position();
    input->Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
    harness.Advance(0.01);
    input->Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, Now());
    harness.Advance(0.01);
    EXPECT_EQ(hints.visibleHint, 0);
    harness.PumpFrames(5);
    const auto& knocks = PartnerState().gameWorld().playerKnock();
    EXPECT_EQ(Ally() ? knocks.knockA() : knocks.knockB(), 0) << "the door behind took no knock";
}

// Every view of every chapter reports its place and carries the hud: the
// in-game menu button, the arrows, and a hints button with a panel in sight.
TEST_P(Level1Frame, EveryViewOfEveryChapterReportsItsPlaceAndCarriesTheMenuHintsAndDrawButtons)
{
    std::set<int> reported;
    for (Chapter chapter : {Chapter::Cell, Chapter::MainRoom, Chapter::FinalRoom}) {
        Frame().EnterForTesting(chapter);
        harness.PumpFrames(2);
        auto& views = *Frame().CurrentViews();
        for (int v = 0; v < views.ViewCount(); ++v) {
            views.UpdateView(v);
            const auto key = static_cast<int>(ShownKey());
            SCOPED_TRACE(std::to_string(static_cast<int>(chapter)) + "/" + std::to_string(v));
            EXPECT_NE(key, 0);
            EXPECT_TRUE(PumpUntil([&] { return ReportedLocation() == key; }));
            reported.insert(key);
            for (const char* path : {Paths::MenuButton, Paths::Left, Paths::Right, Paths::HintsButton, Paths::DrawButton})
                EXPECT_TRUE(Find(path).ActiveInHierarchy()) << path;
            UI::Hints* panel = Frame().HintsInSightNow();
            ASSERT_NE(panel, nullptr);
            Click(Paths::HintsButton);
            EXPECT_TRUE(panel->hintsVisible);
            panel->Hide();
        }
    }
    // The walls are the same four places for both; each has one side wall of its own.
    for (auto where : {PlayerStayLocation::EscapeWall, PlayerStayLocation::MagnetWall, PlayerStayLocation::WaterWall,
                       PlayerStayLocation::CrossWindow, PlayerStayLocation::FinalDevice})
        EXPECT_EQ(reported.count(static_cast<int>(where)), 1u) << ToName(where);
    EXPECT_EQ(reported.count(static_cast<int>(PlayerStayLocation::DoorsWall)), Ally() ? 0u : 1u);
}

// The hints of a view only speak of what a player can play there: the main
// room's locks panel keeps its introduction; the cell's puzzles, the water
// network, the crane and the maze, the computer and the final device keep
// their hints and buttons.
TEST_P(Level1Frame, HintsInSightOnlyDescribeWhatCanBePlayedThere)
{
    const std::string none = L10n::StringStore::Shared().GetText("Main", "UI_HINTS_NONE");
    struct Expectation {
        const char* panel;
        bool hasHints;
        bool hasIntro;
    };
    const Expectation expected[] = {{"Hud/DoorHints", true, true},       {"Hud/WalkieHints", true, true},
                                    {"Hud/LocksHints", false, true},     {"Hud/WaterHints", true, true},
                                    {"Hud/MagnetHints", true, true},     {"Hud/CatMouseHints", true, true},
                                    {"Hud/FinalDeviceHints", true, true}};
    for (const Expectation& e : expected) {
        SCOPED_TRACE(e.panel);
        auto& hints = *Find(e.panel).GetComponent<UI::Hints>();
        hints.Show();
        harness.PumpFrames(1);
        const std::string intro = Find((std::string(e.panel) + "/Intro/Text").c_str()).GetComponent<Render::TextRenderer>()->GetText();
        EXPECT_EQ(Find((std::string(e.panel) + "/Next").c_str()).ActiveSelf(), e.hasHints);
        EXPECT_EQ(intro.find(none) != std::string::npos, !e.hasHints) << intro;
        EXPECT_EQ(intro != none, e.hasIntro) << intro;
        hints.Hide();
    }
}

// Switching the language in the level's own options rewrites its texts at
// once: the captions of the props and an open hints panel.
TEST_P(Level1Frame, TheLevelsTextsFollowALanguageChangeAtOnce)
{
    auto& store = L10n::StringStore::Shared();
    Frame().EnterForTesting(Chapter::MainRoom);
    harness.PumpFrames(2);
    const auto caption = [&] { return Find("MainRoom/Views/EscapeWall").GetComponentsInChildren<Render::TextRenderer>(); };
    auto& door = *Find("Hud/DoorHints").GetComponent<UI::Hints>();
    door.Show();
    harness.PumpFrames(1);
    door.ShowHint(0);
    const auto* intro = Find("Hud/DoorHints/Intro/Text").GetComponent<Render::TextRenderer>();
    const auto* next = Find("Hud/DoorHints/Next/Label").GetComponent<Render::TextRenderer>();
    const auto* back = Find("Hud/DoorHints/Previous/Label").GetComponent<Render::TextRenderer>();
    for (const char* language : {"French", "English"}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(store.SetTargetLanguage(language));
        EXPECT_EQ(intro->GetText().rfind(store.GetText("Main", "L1_HINT_DOOR_INTRO"), 0), 0u) << intro->GetText();
        EXPECT_NE(intro->GetText().find(store.Format("Main", "UI_HINTS_COUNT", "3")), std::string::npos)
            << intro->GetText();
        EXPECT_EQ(next->GetText(), store.GetText("Main", "UI_HINTS_NEXT"));
        EXPECT_EQ(back->GetText(), store.GetText("Main", "UI_HINTS_BACK"));
        bool captioned = false;
        for (const auto* text : caption())
            captioned = captioned || text->GetText() == store.GetText(RoomsTable, "L1R_FINAL_DOOR");
        EXPECT_TRUE(captioned) << "the final door's caption";
    }
    door.Hide();
}

// The close-ups of the main room report their place while open and give the
// place before them back; the magnet one is each detective's own half.
TEST_P(Level1Frame, CloseUpsReportTheirPlaceWhileOpenAndTheViewsPlaceAgainWhenClosed)
{
    Frame().EnterForTesting(Chapter::MainRoom);
    harness.PumpFrames(2);
    auto& views = *Frame().CurrentViews();
    struct Case {
        const char* view;
        const char* opener;
        const char* zoom;
        PlayerStayLocation where;
    };
    // The crane's cab opens from its trolley, which runs in the hall beside the views.
    const Case magnet = Ally() ? Case{"MagnetWall", "MainRoom/Views/MagnetWall/MazeBoard", "MagnetMazeZoom", PlayerStayLocation::MagnetMaze}
                               : Case{"MagnetWall", "MainRoom/CraneHall/CraneBase", "MagnetCraneZoom", PlayerStayLocation::MagnetCrane};
    for (const Case& c : {magnet, Case{"CrossWindow", "MainRoom/Views/CrossWindow/Computer", "CatMouseZoom", PlayerStayLocation::CatMouse}}) {
        SCOPED_TRACE(c.zoom);
        const std::string view = std::string("MainRoom/Views/") + c.view;
        for (int v = 0; v < views.ViewCount(); ++v)
            if (views._viewObjects[static_cast<std::size_t>(v)].Get() == &Find(view.c_str())) views.UpdateView(v);
        const int wall = static_cast<int>(ShownKey());
        ASSERT_TRUE(PumpUntil([&] { return ReportedLocation() == wall; }));
        Click(c.opener);
        auto& zoom = Find((view + "/" + c.zoom).c_str());
        ASSERT_TRUE(zoom.ActiveSelf());
        EXPECT_FALSE(Find(Paths::Left).ActiveInHierarchy());
        EXPECT_TRUE(PumpUntil([&] { return ReportedLocation() == static_cast<int>(c.where); }));
        EXPECT_EQ(Frame().HintsInSightNow(), zoom.GetComponent<HintsInSight>()->panel.Get());
        Click((view + "/" + c.zoom + "/Back").c_str());
        EXPECT_FALSE(zoom.ActiveSelf());
        EXPECT_TRUE(PumpUntil([&] { return ReportedLocation() == wall; }));
    }
}

TEST_P(Level1Frame, ThePartnerShowsThroughTheWindowAndTheDeviceWhereThePartnerStands)
{
    Frame().EnterForTesting(Chapter::MainRoom);
    auto& views = *Frame().CurrentViews();
    views.UpdateView(views.ViewCount() - 1);
    ASSERT_EQ(ShownKey(), PlayerStayLocation::CrossWindow);
    const std::string window = "MainRoom/Views/CrossWindow/Window/";
    const std::pair<PlayerStayLocation, const char*> places[] = {{PlayerStayLocation::CrossWindow, "PartnerAtWindow"},
                                                                {PlayerStayLocation::CatMouse, "PartnerAtComputer"},
                                                                {PlayerStayLocation::WaterWall, "PartnerAtWater"}};
    for (const auto& [where, shown] : places) {
        TellPartnerStandsAt(where);
        EXPECT_TRUE(PumpUntil([&] { return Find((window + shown).c_str()).ActiveSelf(); })) << shown;
        for (const auto& [other, name] : places)
            if (other != where) {
                EXPECT_FALSE(Find((window + name).c_str()).ActiveSelf()) << name;
            }
    }
    TellPartnerStandsAt(PlayerStayLocation::MagnetWall);
    EXPECT_TRUE(PumpUntil([&] {
        for (const auto& [where, name] : places)
            if (Find((window + name).c_str()).ActiveSelf()) return false;
        return true;
    })) << "out of sight of the window";

    Frame().EnterForTesting(Chapter::FinalRoom);
    TellPartnerStandsAt(PlayerStayLocation::FinalDevice);
    EXPECT_TRUE(PumpUntil([&] { return Find("FinalRoom/Views/FinalDevice/FinalDevice/Slot/Partner").ActiveSelf(); }));
}

TEST_P(Level1Frame, EachDetectiveSeesOnlyTheirOwnJoysticksOfTheFinalDevice)
{
    Frame().EnterForTesting(Chapter::FinalRoom);
    harness.PumpFrames(2);
    const char* own = Ally() ? "FinalRoom/Views/FinalDevice/AllyJoysticks" : "FinalRoom/Views/FinalDevice/OldDogJoysticks";
    const char* other = Ally() ? "FinalRoom/Views/FinalDevice/OldDogJoysticks" : "FinalRoom/Views/FinalDevice/AllyJoysticks";
    EXPECT_TRUE(Find(own).ActiveSelf());
    EXPECT_FALSE(Find(other).ActiveSelf());
    // A detection that names the other detective swaps them in place.
    player->detective = Ally() ? Detective::OldDog : Detective::Ally;
    player->OnDetectiveChange.Invoke();
    EXPECT_FALSE(Find(own).ActiveSelf());
    EXPECT_TRUE(Find(other).ActiveSelf());
}

// The voice a player hears is their own detective's, line by line: each
// line's clip is named after its key, so the clip on the bubble tells whose
// line it is and which one.
TEST_P(Level1Frame, EachDetectiveSaysTheirOwnLineAtTheRadioAndTheDoors)
{
    auto& voices = harness.GetEngine().CreateObject("OneLiner", false);
    auto& service = voices.AddComponent<OneLiners::OneLiner>();
    service.clipFolder = "no-such-folder";
    voices.SetActive(true);
    const std::vector<float> silence(480, 0.0f);
    for (std::size_t key = 0; key < OneLiners::OneLinerKeyNames.size(); ++key)
        service.AddClip(static_cast<OneLiners::OneLinerKeys>(key),
                        Audio::AudioDevice::Shared().CreateClip(std::string(OneLiners::OneLinerKeyNames[key]), silence, 1,
                                                                48000));
    const auto heard = []() -> std::string {
        OneLiners::OneLinerHandler* bubble = OneLiners::OneLiner::VisibleOneLiner();
        if (bubble == nullptr || bubble->audioSource.Get() == nullptr || !bubble->audioSource->Clip()) return "";
        return bubble->audioSource->Clip()->Name();
    };
    const auto own = [&](const char* allyKey, const char* oldDogKey) { return Ally() ? allyKey : oldDogKey; };

    // The radio pressed while it is off.
    Turn(Paths::Right);
    Click(Paths::RadioUp);
    EXPECT_EQ(heard(), own("OL_A_ELECTRONICS", "OL_O_ELECTRONICS"));

    // The main room's final door. (The crane is played now: its desk and
    // its cab no longer say there is nothing to do yet.)
    Frame().EnterForTesting(Chapter::MainRoom);
    Click("MainRoom/Views/EscapeWall/FinalDoor");
    EXPECT_EQ(heard(), own("OL_A_THREE_LOCKS", "OL_O_THREE_LOCKS"));

    // The final room's exit, on each detective's own wall.
    Frame().EnterForTesting(Chapter::FinalRoom);
    Frame().CurrentViews()->UpdateView(1);
    Click(Ally() ? "FinalRoom/Views/EscapeWall/Exit" : "FinalRoom/Views/DoorsWall/Exit");
    EXPECT_EQ(heard(), own("OL_A_LOCKED_1", "OL_O_LOCKED_1"));
}

// Every view of the main room and the final room, and the close-ups, drawn
// offscreen at 1920x1080 (the partner has arrived). The pictures go to
// BC_SCREENSHOT_DIR when it is set (docs/screenshots/), else to the temp folder.
TEST_P(Level1Frame, EveryViewOfTheLaterChaptersAndEveryCloseUpIsDrawn)
{
    Level1Screenshots screenshots(harness.GetEngine());
    ASSERT_TRUE(Switcher().IsLevelVisible());
    const std::string who(ToName(GetParam()));
    auto shoot = [&](const std::string& name) {
        Settle(0.5);
        screenshots.Shoot("level1_" + who + "_" + name, 500);
    };
    auto name = [](const std::string& s) {
        std::string out;
        for (char c : s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };

    // The partner stands at their own window, and then at their side of the device.
    TellPartnerStandsAt(PlayerStayLocation::CrossWindow);
    Turn(Paths::Right);
    Click(Paths::RadioMagnifier);
    shoot("cell_radio_closeup");
    Click(Paths::RadioZoomBack);
    for (const auto& [chapter, label] : {std::pair{Chapter::MainRoom, "mainroom"}, std::pair{Chapter::FinalRoom, "finalroom"}}) {
        if (chapter == Chapter::FinalRoom) TellPartnerStandsAt(PlayerStayLocation::FinalDevice);
        Frame().EnterForTesting(chapter);
        auto& views = *Frame().CurrentViews();
        for (int v = 0; v < views.ViewCount(); ++v) {
            views.UpdateView(v);
            auto& view = *views._viewObjects[static_cast<std::size_t>(v)].Get();
            shoot(std::string(label) + "_" + name(view.Name()));
            for (ZoomHandler* zoom : view.GetComponentsInChildren<ZoomHandler>(true)) {
                zoom->Show();
                shoot(std::string(label) + "_" + name(zoom->GetGameObject().Name()));
                zoom->Hide();
            }
        }
    }
    Frame().EnterForTesting(Chapter::MainRoom);
    Click(Paths::MenuButton);
    shoot("mainroom_menu");
}

// The computer's close-up draws the level in play from the room's state:
// level 0's board, each detective seeing only their half of it, the local
// cursor moved by a key through the room, the solution hint written from the
// level file, and no stand-in's dashed edge left; the picture is saved.
TEST_P(Level1Frame, TheComputerDrawsTheLevelInPlayAndHidesWhatThePartnerSees)
{
    namespace CM = Brindlecove::Level1::CatMouse;
    Frame().EnterForTesting(Chapter::MainRoom);
    auto& views = *Frame().CurrentViews();
    for (int v = 0; v < views.ViewCount(); ++v)
        if (views._viewObjects[static_cast<std::size_t>(v)].Get() == &Find("MainRoom/Views/CrossWindow")) views.UpdateView(v);
    Settle(0.5);
    Click("MainRoom/Views/CrossWindow/Computer");
    auto& zoom = Find("MainRoom/Views/CrossWindow/CatMouseZoom");
    ASSERT_TRUE(zoom.ActiveSelf());
    auto* manager = zoom.GetComponentInChildren<CM::Manager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->CurrentLevel(), nullptr);
    EXPECT_EQ(manager->LoadedLevelIndex(), 0);

    const auto named = [](const Core::GameObject& root, std::string_view name) {
        int count = 0;
        std::function<void(const Core::GameObject&)> walk = [&](const Core::GameObject& o) {
            count += o.Name() == name ? 1 : 0;
            for (const auto& child : o.Children()) walk(*child);
        };
        walk(root);
        return count;
    };
    const CM::LevelFile& file = CM::ShippedLevels().levels.front();
    auto& drawing = Find("MainRoom/Views/CrossWindow/CatMouseZoom/Panel/Board/Game/Drawing");
    EXPECT_EQ(drawing.FindChild("Tiles")->ChildCount(), manager->CurrentLevel()->GetBoard().Tiles().size());
    EXPECT_EQ(named(drawing, "Goal") > 0, file.visibility.Sees(GetParam(), CM::Element::Goal));
    EXPECT_EQ(named(drawing, "Hole") > 0, file.visibility.Sees(GetParam(), CM::Element::Hole));
    EXPECT_EQ(named(drawing, "Body"), 2) << "two mice";
    EXPECT_EQ(named(drawing, "MouseInside"), named(drawing, "Hole")) << "each seen hole can show a fallen mouse";
    EXPECT_EQ(named(Find("MainRoom/Views/CrossWindow"), "Edge"), 0) << "a stand-in is left at the computer";

    // The computer's own start screen, loading and menu come first.
    ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Start);
    manager->StartLevel();
    Settle(2.2);
    ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Menu);
    manager->StartLevel();
    Settle(2.0);
    ASSERT_EQ(manager->CurrentScreen(), CM::Screen::Playing);

    const int from = manager->CurrentLevel()->MyCursor().activeTile;
    ASSERT_GE(from, 0);
    manager->MoveCursorLeft();
    ASSERT_TRUE(PumpUntil([&] { return manager->CurrentLevel()->MyCursor().activeTile != from; }));

    const PuzzleHints hints = CatMouseHints(GetParam());
    const auto& mine = Ally() ? hints.ally : hints.oldDog;
    ASSERT_EQ(mine.size(), 3u);
    for (const auto& step : file.solution) {
        for (const auto& arrow : file.level.arrows) {
            if (arrow.index != step.arrowIndex || arrow.owner != GetParam()) continue;
            const std::string placed = L10n::StringStore::Shared().Format(
                "Main", "L1_HINT_CATMOUSE_YOURS", std::string(CM::ToName(arrow.symbol)),
                std::to_string(step.cell.col + 1), std::to_string(step.cell.row + 1));
            EXPECT_NE(mine.back().find(placed), std::string::npos) << mine.back();
        }
    }

    // In play: the local arrow down where the cursor went, and the mice walking.
    const int cursorAt = manager->CurrentLevel()->MyCursor().activeTile;
    manager->ArrowActionA();
    ASSERT_TRUE(PumpUntil([&] {
        for (const auto& arrow : manager->CurrentLevel()->Arrows())
            if (arrow.owner == GetParam() && arrow.tile == cursorAt) return true;
        return false;
    }));
    manager->StartLevel();
    ASSERT_TRUE(PumpUntil([&] { return LocalState().level1().catMouse().levelStarted(); }));
    Level1Screenshots screenshots(harness.GetEngine());
    Settle(0.7);
    EXPECT_NE(manager->CurrentLevel()->Mice()[0].GetPhase(), CM::Mouse::Phase::Waiting);
    screenshots.Shoot("level1_" + std::string(ToName(GetParam())) + "_mainroom_catmouse_board", 500);
}

// OldDog's camera runs with the crane's hook while his magnet wall is shown
// (the hook starts near the hall's left end, so the camera rests at its left
// bound, 2.4 units over) and comes back when he turns away or opens the cab;
// Ally's camera never moves for the crane.
TEST_P(Level1Frame, TheCameraFollowsTheCraneOnlyForOldDogWhileHisMagnetWallIsShown)
{
    Frame().EnterForTesting(Chapter::MainRoom);
    harness.PumpFrames(2);
    auto& views = *Frame().CurrentViews();
    const auto show = [&](const char* path) {
        for (int v = 0; v < views.ViewCount(); ++v)
            if (views._viewObjects[static_cast<std::size_t>(v)].Get() == &Find(path)) views.UpdateView(v);
        Settle(0.5);
    };
    const auto cameraX = [&] { return Find("Main Camera").GetTransform().Position().x; };
    show("MainRoom/Views/MagnetWall");
    if (Ally()) {
        EXPECT_EQ(cameraX(), 0.0f);
    } else {
        EXPECT_NEAR(cameraX(), -2.4f, 0.01f);
        auto& cab = *Find("MainRoom/Views/MagnetWall/MagnetCraneZoom").GetComponent<ZoomHandler>();
        cab.Show();
        Settle(0.3);
        EXPECT_EQ(cameraX(), 0.0f) << "the cab's close-up is drawn where the camera rests";
        cab.Hide();
        Settle(0.3);
        EXPECT_NEAR(cameraX(), -2.4f, 0.01f);
    }
    show("MainRoom/Views/EscapeWall");
    EXPECT_EQ(cameraX(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Detectives, Level1Frame, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

// A game started from Cutscene2: the room's first reported scene is that
// cutscene (the server marks the cell's puzzles solved), then Level1 opens.
class Level1FromCutscene2 : public Level1Scene {
protected:
    void RegisterLevel() override
    {
        PartnerSend("MovedToLevelPlayerCommand", Rooms::Payload().Set("level", std::string("Cutscene2")));
        ASSERT_TRUE(PumpUntil([&] {
            const auto& door = LocalState().level1().doorKnock();
            return door.solved1() && door.solved2();
        }));
        // The cutscene as the game plays it on top of the level, so that a
        // request for it would show.
        Cutscenes::CutscenesListSO::Register(std::string(Cutscenes::CutsceneLoader::AssetKey), [] {
            auto settings = std::make_shared<Cutscenes::CutscenesListSO>();
            settings->fadeInDuration = 0.1f;
            settings->scenes = {{LoadableLevel::Cutscene2, "Cutscene2", Core::LoadSceneMode::Additive}};
            return std::shared_ptr<const Cutscenes::CutscenesListSO>(settings);
        });
        harness.GetEngine().Scenes().Register("Cutscene2", [](Core::Scene&) {});
        harness.GetEngine().Scenes().Register(std::string(Level1SceneName), [detective = GetParam()](Core::Scene& scene) {
            BuildLevel1(scene, detective, StartChapter({LoadableLevel::MainMenu, LoadableLevel::Cutscene2,
                                                        LoadableLevel::Level1}));
        });
    }
};

TEST_P(Level1FromCutscene2, OpensInTheMainRoomAndTheCellDoorStandsOpenWithoutAskingForTheCutsceneAgain)
{
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::MainRoom);
    EXPECT_TRUE(Find("MainRoom").ActiveSelf());
    EXPECT_FALSE(Find(Paths::Root).ActiveSelf());
    EXPECT_TRUE(PumpUntil([&] { return ReportedLocation() == static_cast<int>(PlayerStayLocation::EscapeWall); }));

    Frame().EnterForTesting(Chapter::Cell);
    EXPECT_TRUE(PumpUntil([&] { return Find(Paths::CellDoorway).ActiveSelf(); }));
    Settle(1.0);
    EXPECT_EQ(harness.Count("Playing cutscene"), 0) << "Cutscene2 was seen before the level";
    Turn(Paths::CellDoorway);
    EXPECT_EQ(Frame().CurrentChapter(), Chapter::MainRoom);
}

INSTANTIATE_TEST_SUITE_P(Detectives, Level1FromCutscene2, ::testing::Values(Detective::Ally, Detective::OldDog),
                         [](const auto& info) { return std::string(ToName(info.param)); });

TEST(Level1StartChapter, TheStoryResumesInTheChapterOfTheCutscenePlayedAsItsOwnScene)
{
    using L = LoadableLevel;
    const std::pair<std::vector<L>, Chapter> cases[] = {
        {{}, Chapter::Cell},
        {{L::Cutscene1Intro, L::Level1}, Chapter::Cell},
        {{L::MainMenu, L::Cutscene2, L::Level1}, Chapter::MainRoom},
        {{L::Cutscene3, L::Level1}, Chapter::FinalRoom},
        {{L::Cutscene4, L::Level1}, Chapter::FinalRoom},
        // The outro ends the game; a later Level1 after the menu starts over.
        {{L::Cutscene2, L::Level1, L::MainMenu, L::Cutscene1Intro, L::Level1}, Chapter::Cell},
        {{L::Cutscene2}, Chapter::Cell},
    };
    for (const auto& [requested, expected] : cases)
        EXPECT_EQ(StartChapter(requested), expected) << requested.size();
}

} // namespace
} // namespace Brindlecove::Content::Level1
