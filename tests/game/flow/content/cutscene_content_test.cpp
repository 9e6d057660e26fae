// SPDX-License-Identifier: MIT
#include "content/cutscenes/cutscene_scenes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "content/cutscenes/story.hpp"
#include "engine/animation/animator.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/preferences.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/cutscenes/click_to_advance.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/levels/save_manager.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/one_liners/one_liner.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"
#include "tests/game/flow/support/flow_harness.hpp"

namespace Brindlecove::Content {
namespace {

namespace fs = std::filesystem;
// Plays the game's cutscenes in a headless harness and checks their captions, sound, save points,
// clicks, pictures and the way they hand over to the next level. Scenes are registered with the
// harness's engine, loaded by name, and moved on by advancing game time in small steps. Firing the
// LevelSwitcher's show trigger starts the panels, which ClickToAdvance steps through until a level
// is requested from the local player or control returns to the level underneath. The string store,
// the device preferences and the shared audio device are static state outside the fixtures, so
// set-up points the preferences at a fresh file before a test body runs.
const fs::path kSource = BC_SOURCE_DIR;

// Pictures go to docs/screenshots when BC_UPDATE_SCREENSHOTS is set, else
// next to the test's other temporary files.
fs::path ScreenshotPath(const std::string& name)
{
    // Only the variable's presence counts; setting it to an empty value also selects the docs
    // folder.
    const fs::path folder = std::getenv("BC_UPDATE_SCREENSHOTS") != nullptr ? kSource / "docs/screenshots"
                                                                            : fs::temp_directory_path();
    fs::create_directories(folder);
    return folder / name;
}

// The shared store takes the folder once per process.
const L10n::LoadReport& LoadTexts()
{
    // A function-local static runs the load on the first call and keeps its report, so both
    // fixtures can call this for each test, and a failed load is reported to all of them.
    static const L10n::LoadReport report = L10n::StringStore::Shared().LoadFolder(kSource / "content/localization");
    return report;
}

// Counts the clicks that reach the level under a cutscene.
class LevelClicks final : public Core::Component, public Input::IPointerHandler {
public:
    int clicks = 0;
    void OnPointerClick(const Input::PointerEventData&) override { ++clicks; }
};

class CutsceneContentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefs = fs::temp_directory_path() / "bc-flow-content-prefs.json";
        // A file left by an interrupted run could hold a save point or a completion marker, so it
        // goes before the preferences are pointed at the path.
        fs::remove(prefs);
        Core::Preferences::SetDevicePath(prefs);
        const L10n::LoadReport& report = LoadTexts();
        ASSERT_TRUE(report.Ok()) << report.errors.front();
        RegisterCutscenes(harness.GetEngine().Scenes());
    }
    void TearDown() override { fs::remove(prefs); }

    // A level with a cutscene loader whose door takes clicks anywhere on the
    // screen, as a door and the view arrows do together.
    LevelClicks* LoadLevelThatTakesClicksEverywhere()
    {
        harness.GetEngine().Scenes().Register("Level1", [](Core::Scene& scene) {
            scene.CreateObject("CutsceneLoader").AddComponent<Cutscenes::CutsceneLoader>();
            auto& level = scene.CreateObject("Door");
            // Far larger than the spread of points the tests click, such as (-9, 5), so a click
            // that gets past the cutscene is counted wherever it lands.
            level.AddComponent<Input::PointerTarget>().size = {40.0f, 40.0f};
            level.AddComponent<LevelClicks>();
        });
        Core::Scene* level = harness.GetEngine().Scenes().LoadScene("Level1");
        // The scene owns the component, so the pointer is good only while Level1 stays loaded.
        return level->FindObject("Door")->GetComponent<LevelClicks>();
    }
    // A press and release at one world point, then a little game time.
    void Click(Core::Vec2 at)
    {
        auto& pointers = Input::InputRuntime::Current().Pointers();
        const double now = harness.GetEngine().UnscaledTime();
        // Each click uses a new pointer id, so no hover or press state from an earlier click
        // carries over.
        ++_pointer;
        // The move comes first so that the pointer is already over its target when the button goes
        // down. Press and release share one point and one time, which makes them a click and not a
        // drag.
        pointers.PointerMove(_pointer, at, now);
        pointers.PointerDown(_pointer, at, Input::PointerButton::Left, now);
        pointers.PointerUp(_pointer, at, Input::PointerButton::Left, now);
        harness.Advance(0.05);
    }

    fs::path prefs;
    FlowTesting::FlowHarness harness{false};

private:
    int _pointer = 0;
};

TEST_F(CutsceneContentTest, EveryCutsceneHasThreeToSevenCaptionedPanelsInEveryLanguage)
{
    const auto& store = L10n::StringStore::Shared();
    std::set<LoadableLevel> keys;
    for (const CutsceneStory& story : Story()) {
        keys.insert(story.key);
        EXPECT_GE(story.panels.size(), 3u) << story.scene;
        EXPECT_LE(story.panels.size(), 7u) << story.scene;
        // The scene name has to equal the key's own name, because tests and loaders reach the same
        // cutscene by either one.
        EXPECT_EQ(story.scene, ToName(story.key));
        for (const PanelStory& panel : story.panels)
            EXPECT_TRUE(store.HasKey("Cutscenes", panel.caption)) << panel.caption;
    }
    // A set drops duplicates, so five entries mean five different keys, not merely five stories.
    EXPECT_EQ(keys.size(), 5u);
    for (const auto& language : store.Languages())
        EXPECT_TRUE(store.MissingTranslations("Cutscenes", language.name).empty()) << language.name;
}

// Each cutscene plays its own quiet ambience, looped, heard through a real
// (loopback) mix: distinct beds, under a tenth of full scale.
TEST_F(CutsceneContentTest, EveryCutscenePlaysItsOwnQuietAmbienceLoop)
{
    auto device = Audio::AudioDevice::OpenLoopback(48000);
    // Sources play into the shared device. The test keeps ownership and hands over only a raw
    // pointer.
    Audio::AudioDevice::SetShared(device.get());
    std::set<std::string> clips;
    for (const CutsceneStory& story : Story()) {
        SCOPED_TRACE(std::string(story.scene));
        Core::Scene* scene = harness.GetEngine().Scenes().LoadScene(std::string(story.scene));
        ASSERT_NE(scene, nullptr);
        harness.Advance(0.1);
        auto* source = scene->FindObject("Ambience")->GetComponent<Audio::AudioSource>();
        ASSERT_NE(source->Clip(), nullptr) << "no ambience file for this cutscene";
        EXPECT_TRUE(source->Loop());
        EXPECT_TRUE(source->IsPlaying());
        clips.insert(source->Clip()->Name());
        // Half a second of sound at 48000 samples per second, pulled by hand, so no audio hardware
        // or real-time waiting is involved.
        const std::vector<float> mix = device->Render(48000 / 2);
        double sum = 0;
        for (const float sample : mix)
            sum += static_cast<double>(sample) * sample;
        // Root mean square: samples alternating between 0.05 and -0.05 give a mean square of
        // 0.0025 and a result of 0.05, inside the allowed 0.001 to 0.1. Squaring keeps positive
        // and negative samples from cancelling out.
        const double rms = std::sqrt(sum / static_cast<double>(mix.size()));
        EXPECT_GT(rms, 0.001) << "silent";
        EXPECT_LT(rms, 0.1) << "an ambience louder than a bed";
        // Unloading before the next pass keeps this ambience out of the next cutscene's
        // measurement.
        harness.GetEngine().Scenes().UnloadScene(std::string(story.scene));
        harness.Advance(0.05);
    }
    // Clip names were gathered in a set, so two cutscenes sharing a file would make it smaller
    // than the story list.
    EXPECT_EQ(clips.size(), Story().size());
    Audio::AudioDevice::SetShared(nullptr);
}

TEST_F(CutsceneContentTest, CutsceneAloneRecordsItsSavePointAndLeavesForTheLevel)
{
    const CutsceneStory* story = FindStory(LoadableLevel::Cutscene2);
    ASSERT_NE(story, nullptr);
    Core::Scene* scene = harness.GetEngine().Scenes().LoadScene("Cutscene2");
    ASSERT_NE(scene, nullptr);
    // The save point is already recorded on loading, before the reveal or any panel has run.
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), SavePoint::Cutscene2);
    auto* switcher = scene->FindObject("LevelSwitcher")->GetComponent<LevelSwitcher>();
    // Loaded directly, with no level and no CutsceneLoader, the switcher takes the solo mode; the
    // test on top of a level expects the other one.
    EXPECT_EQ(switcher->_cutsceneLoadingMode, CutsceneLoadingMode::Solo);
    EXPECT_TRUE(scene->FindObject("StandaloneOnly")->ActiveSelf());

    // The reveal (both players there) starts the panels; they follow on their own.
    switcher->mainAnimator->SetTrigger(LevelSwitcher::ShowTrigger);
    // One second for the reveal, then each panel's own time plus 0.6 s of slack. Three panels of 4
    // s would give 1 + 3 * 4.6 = 14.8 s.
    float total = 1.0f;
    for (const PanelStory& panel : story->panels)
        total += panel.seconds + 0.6f;
    harness.Advance(total, 1.0 / 30);
    // Either state will do, since the slack may let the covering animation finish before this line
    // is reached.
    EXPECT_TRUE(switcher->mainAnimator->IsInState("Covering") || switcher->mainAnimator->IsInState("Hidden"));
    harness.Advance(1.0, 1.0 / 30);
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().back(), story->next);
}

// Only the closing scene completes the game: 3 s into it the local
// detective's completion marker is stored (COMPLETE_ALLY or COMPLETE_OLD_DOG).
TEST_F(CutsceneContentTest, OnlyTheClosingCutsceneCompletesTheGame)
{
    Core::Preferences& preferences = Core::Preferences::Device();
    const std::string own(ToName(harness.LocalPlayer().detective));
    for (const CutsceneStory& story : Story()) {
        SCOPED_TRACE(story.scene);
        // The preferences outlive each scene, so without this a marker stored by one cutscene
        // would be credited to the next.
        preferences.DeleteKey(own);
        ASSERT_NE(harness.GetEngine().Scenes().LoadScene(std::string(story.scene)), nullptr);
        // Half a second past the 3 s mark, so the marker has had time to appear if it is going to.
        harness.Advance(3.5, 1.0 / 30);
        // Comparing the two flags checks both directions: the closing scene must store the marker
        // and the others must not.
        EXPECT_EQ(preferences.HasKey(own), story.completesGame);
    }
    EXPECT_TRUE(FindStory(LoadableLevel::Cutscene5)->completesGame) << "the outro is the closing scene";
}

TEST_F(CutsceneContentTest, CutsceneOnTopOfTheLevelComesBackToIt)
{
    harness.GetEngine().Scenes().Register("Level1", [](Core::Scene& scene) {
        scene.CreateObject("CutsceneLoader").AddComponent<Cutscenes::CutsceneLoader>();
    });
    harness.GetEngine().Scenes().LoadScene("Level1");
    Cutscenes::CutsceneLoader* loader = Cutscenes::CutsceneLoader::Instance();
    ASSERT_NE(loader, nullptr);
    loader->InitCutscene(LoadableLevel::Cutscene3, Music::LevelMusicTitle::None);
    // Leaves time for the fade and the load; the cutscene is not expected to exist right after
    // InitCutscene.
    harness.Advance(1.5);
    Core::Scene* scene = harness.GetEngine().Scenes().GetScene("Cutscene3");
    ASSERT_NE(scene, nullptr) << "the settings asset lists the story's cutscenes";
    auto* switcher = scene->FindObject("LevelSwitcher")->GetComponent<LevelSwitcher>();
    // Going through the loader selects this mode, in which the objects meant for a lone cutscene
    // are switched off.
    EXPECT_EQ(switcher->_cutsceneLoadingMode, CutsceneLoadingMode::WithinGameplay);
    EXPECT_FALSE(scene->FindObject("StandaloneOnly")->ActiveSelf());

    // Skipping every panel and leaving: the cutscene goes, the level stays.
    switcher->mainAnimator->SetTrigger(LevelSwitcher::ShowTrigger);
    harness.Advance(1.0, 1.0 / 30);
    auto* player = scene->FindObject("ClickToAdvance")->GetComponent<Cutscenes::ClickToAdvance>();
    // Ten passes are more than the seven panels a story may have, so a cutscene that never ends
    // fails the checks below instead of looping forever.
    for (int panel = 0; panel < 10 && harness.GetEngine().Scenes().GetScene("Cutscene3") != nullptr; ++panel) {
        harness.Advance(2.1, 1.0 / 30);
        // The skip ends the panel's animation first, so that Forward acts on a finished panel.
        player->SkipAnimation();
        player->Forward();
    }
    harness.Advance(2.0, 1.0 / 30);
    EXPECT_EQ(harness.GetEngine().Scenes().GetScene("Cutscene3"), nullptr);
    EXPECT_NE(harness.GetEngine().Scenes().GetScene("Level1"), nullptr);
    // The loader has to forget the cutscene once it is gone; the save point below stays recorded.
    EXPECT_TRUE(loader->playedCutsceneName.empty());
    EXPECT_EQ(SaveManager::GetReachedSavePoint(), SavePoint::Cutscene3);
}

TEST_F(CutsceneContentTest, ClicksDuringTheFadeIntoACutsceneNeverReachTheLevel)
{
    LevelClicks* clicks = LoadLevelThatTakesClicksEverywhere();
    Cutscenes::CutsceneLoader::Instance()->InitCutscene(LoadableLevel::Cutscene2, Music::LevelMusicTitle::None);
    // Short enough to stay inside the fade; the other tests wait 1.5 s for the cutscene itself.
    harness.Advance(0.2);
    // Proves the clicks below really fall during the fade. Without it the test could pass for the
    // wrong reason.
    ASSERT_NE(harness.GetEngine().Scenes().ActiveScene()->FindObject("CutsceneFade"), nullptr);
    // The middle and two opposite corners, so that a fade covering only part of the view is
    // caught.
    for (const Core::Vec2 at : {Core::Vec2{0.0f, 0.0f}, Core::Vec2{-8.8f, 4.5f}, Core::Vec2{8.8f, -4.5f}})
        Click(at);
    EXPECT_EQ(clicks->clicks, 0) << "a click during the fade acted on the level under it";
}

TEST_F(CutsceneContentTest, ClicksOnACutsceneOnTopOfTheLevelNeverReachTheLevel)
{
    LevelClicks* clicks = LoadLevelThatTakesClicksEverywhere();
    Cutscenes::CutsceneLoader::Instance()->InitCutscene(LoadableLevel::Cutscene2, Music::LevelMusicTitle::None);
    harness.Advance(1.5);
    Core::Scene* scene = harness.GetEngine().Scenes().GetScene("Cutscene2");
    ASSERT_NE(scene, nullptr);
    scene->FindObject("LevelSwitcher")->GetComponent<LevelSwitcher>()->mainAnimator->SetTrigger(LevelSwitcher::ShowTrigger);
    harness.Advance(1.0, 1.0 / 30);
    auto* player = scene->FindObject("ClickToAdvance")->GetComponent<Cutscenes::ClickToAdvance>();

    // The first click skips the panel; while the arrow waits, the click area
    // is off and clicks land around it, in the middle and at the edges.
    Click({0.0f, 0.0f});
    // These two checks establish the state the next clicks need: the panel is finished and the
    // arrow is waiting, yet the panel index has not moved.
    ASSERT_FALSE(player->SceneAnimationPlaying());
    ASSERT_TRUE(player->arrowAnimation->IsClickable());
    for (const Core::Vec2 at : {Core::Vec2{0.0f, 0.0f}, Core::Vec2{-8.8f, 0.0f}, Core::Vec2{8.8f, 0.0f},
                                Core::Vec2{-9.0f, 5.0f}, Core::Vec2{0.0f, -4.5f}})
        Click(at);
    EXPECT_EQ(clicks->clicks, 0) << "a click on the cutscene acted on the level under it";
    // Clicks beside the arrow must not turn the panel either, so it is still on the first one.
    EXPECT_EQ(player->CurrentScene(), 0);
    // The cutscene's own arrow still takes its click.
    Click(scene->FindObject("Arrow")->GetTransform().Position());
    // Shows that clicks are not simply blocked everywhere: one on the arrow moves from panel 0 to
    // panel 1.
    EXPECT_EQ(player->CurrentScene(), 1);
    EXPECT_EQ(clicks->clicks, 0);
}

TEST_F(CutsceneContentTest, ScreenshotsOfAPanelAndASpeechBubble)
{
    auto renderer = Render::Renderer::CreateOffscreen({1280, 720});
    Render::ImageStore images(*renderer, kSource / "content");
    Render::FontLibrary fonts;
    Render::RenderSystem system(harness.GetEngine(), *renderer, images, fonts, false);

    Core::Scene* scene = harness.GetEngine().Scenes().LoadScene("Cutscene1Intro");
    auto* switcher = scene->FindObject("LevelSwitcher")->GetComponent<LevelSwitcher>();
    switcher->mainAnimator->SetTrigger(LevelSwitcher::ShowTrigger);
    harness.Advance(3.0, 1.0 / 30);
    system.Render();
    const Render::Image panel = renderer->ReadPixels();
    ASSERT_TRUE(renderer->SaveScreenshot(ScreenshotPath("cutscene_panel.png").string()));
    // The continue arrow at the band's right end never lies over a caption's text.
    {
        Core::GameObject* arrow = scene->FindObject("Arrow");
        ASSERT_NE(arrow, nullptr);
        // Starts beyond any real coordinate, so the first point always replaces it. The loop then
        // finds the arrow's leftmost corner: with the arrow at x = 8 and a point at -0.3, that is
        // 7.7.
        float arrowLeft = 1e9f;
        for (const Core::Vec2 point : arrow->GetComponent<Render::ShapeRenderer>()->points)
            arrowLeft = std::min(arrowLeft, arrow->GetTransform().Position().x + point.x);
        // Panels are numbered from 1 without gaps, and the loop ends at the first name that is not
        // found.
        for (int i = 1; Core::GameObject* panelObject = scene->FindObject("Panel" + std::to_string(i)); ++i) {
            Core::GameObject* caption = panelObject->FindChild("Caption")->FindChild("Text");
            const auto* text = caption->GetComponent<Render::TextRenderer>();
            // The text is centred on its position, so half the box width reaches its right edge:
            // centre 1 and width 12 give 7. The box is measured, not the letters, so the limit
            // holds for a text of any length that stays in its box.
            const float right = caption->GetTransform().Position().x + text->boxSize.x / 2;
            EXPECT_LT(right, arrowLeft) << "panel " << i << "'s caption runs under the arrow";
        }
    }
    // The caption band at the bottom is dark, the harbour's lit door above it is warm.
    const auto* band = panel.Pixel(640, 690);
    // The sum of three channels can reach 765, so below 120 means an average under 40 per channel.
    EXPECT_LT(band[0] + band[1] + band[2], 120);
    int warm = 0;
    for (int y = 0; y < 600; y += 4)
        for (int x = 0; x < 1280; x += 4) {
            const auto* p = panel.Pixel(x, y);
            // Warm means strong red, fairly strong green and limited blue: (230, 180, 90) counts,
            // while white does not because of its blue.
            warm += p[0] > 200 && p[1] > 150 && p[2] < 140 ? 1 : 0;
        }
    // Every fourth pixel in both directions of the top 600 rows makes 48000 samples, so a small
    // lit area is enough.
    EXPECT_GT(warm, 50) << "the panel's art is drawn";

    // Created inactive so that the clip folder is set before the component wakes up; it is
    // switched on only after that.
    auto& bubbleService = harness.Object("OneLiner", false).AddComponent<OneLiners::OneLiner>();
    bubbleService.clipFolder = "no-such-folder";
    bubbleService.GetGameObject().SetActive(true);
    auto saying = OneLiners::OneLiner::Say(OneLiners::OneLinerKeys::OL_A_WINDOW_OLD_DOG, 2000, false);
    harness.Advance(0.1);
    system.Render();
    ASSERT_TRUE(renderer->SaveScreenshot(ScreenshotPath("speech_bubble.png").string()));
    const Render::Image withBubble = renderer->ReadPixels();
    const auto* paper = withBubble.Pixel(640, 100);
    // Above 600 of a possible 765 is an average over 200 per channel, which only a light surface
    // reaches.
    EXPECT_GT(paper[0] + paper[1] + paper[2], 600) << "the bubble's light panel is at the top";
}

// The outro with a partner in the game room on the real server: each reads
// at their own pace, and the first to take the last arrow leaves the room.
class OutroWithPartnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A file name of its own keeps this fixture's preferences apart from those of the fixture
        // above.
        prefs = fs::temp_directory_path() / "bc-flow-outro-prefs.json";
        fs::remove(prefs);
        Core::Preferences::SetDevicePath(prefs);
        const L10n::LoadReport& report = LoadTexts();
        ASSERT_TRUE(report.Ok()) << report.errors.front();
        RegisterCutscenes(harness.GetEngine().Scenes());
    }
    void TearDown() override { fs::remove(prefs); }

    void Click(Core::Vec2 at)
    {
        auto& pointers = Input::InputRuntime::Current().Pointers();
        const double now = harness.GetEngine().UnscaledTime();
        ++_pointer;
        pointers.PointerMove(_pointer, at, now);
        pointers.PointerDown(_pointer, at, Input::PointerButton::Left, now);
        pointers.PointerUp(_pointer, at, Input::PointerButton::Left, now);
        harness.Advance(0.05);
    }

    fs::path prefs;
    // Built with its defaults, unlike the other fixture's harness, because the test joins a room
    // with a partner through it.
    FlowTesting::FlowHarness harness;

private:
    int _pointer = 0;
};

// The partner finished first and is gone: the game is over for both, so the
// one still reading is not sent away mid-outro, and their own last arrow
// still takes them to the main menu (an alert over it once swallowed every
// click on the arrow).
TEST_F(OutroWithPartnerTest, ThePartnerLeavingFirstLeavesTheLastArrowWorking)
{
    harness.Join(Detective::Ally);
    FlowTesting::Partner& partner = harness.AddPartner();
    partner.MovedTo("Cutscene5");
    Core::Scene* scene = harness.GetEngine().Scenes().LoadScene("Cutscene5");
    ASSERT_NE(scene, nullptr);
    auto* panels = scene->FindObject("ClickToAdvance")->GetComponent<Cutscenes::ClickToAdvance>();
    // Panels are indexed from 0, so the last index is one less than the count.
    const auto last = static_cast<int>(panels->scenes.size()) - 1;
    // Nothing is clicked here: the panels follow on by themselves. Polling in 0.1 s slices stops
    // as soon as the last arrow is ready, and 60 s bounds the wait; the two checks below tell
    // which condition was missed.
    for (double t = 0; t < 60 && !(panels->CurrentScene() == last && panels->arrowAnimation->IsClickable()); t += 0.1)
        harness.Advance(0.1, 1.0 / 30);
    ASSERT_EQ(panels->CurrentScene(), last);
    ASSERT_TRUE(panels->arrowAnimation->IsClickable()) << "the outro waits for its arrow";

    partner.Leave();
    // The departure reaches the local state through the server, so the test pumps until only one
    // player is left instead of checking at once.
    ASSERT_TRUE(harness.PumpUntil([&] { return harness.State().players().Count() == 1; }));
    harness.Advance(0.5);
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(UI::ModalManager::OpenAlerts().empty()) << UI::ModalManager::OpenAlerts().front().text;
    EXPECT_NE(harness.GetEngine().Scenes().GetScene("Cutscene5"), nullptr) << "the outro plays on";

    // Earlier requests stay in the list, so the count is taken before the click to show that this
    // click added one.
    const auto requested = harness.LocalPlayer().RequestedLevels().size();
    Click(scene->FindObject("Arrow")->GetTransform().Position());
    harness.Advance(2.0, 1.0 / 30);
    ASSERT_GT(harness.LocalPlayer().RequestedLevels().size(), requested) << "the arrow's click did nothing";
    EXPECT_EQ(harness.LocalPlayer().RequestedLevels().back(), LoadableLevel::MainMenu);
    // Leaving the room also goes through the server and finishes some time after the level
    // request.
    EXPECT_TRUE(harness.PumpUntil([] { return !Network::NetworkManager::IsInRoom(); }));
}

} // namespace
} // namespace Brindlecove::Content
