// SPDX-License-Identifier: MIT
#include "game/flow/cutscenes/click_to_advance.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/animation/timeline.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/flow/cutscenes/cutscene_fade.hpp"
#include "game/flow/cutscenes/cutscene_loader.hpp"
#include "game/flow/cutscenes/cutscene_state.hpp"
#include "game/menu/music/audio_source_fader.hpp"
#include "game/menu/music/level_music_controller.hpp"
#include "tests/game/flow/flow_scenes.hpp"
#include "tests/game/flow/support/flow_harness.hpp"

namespace Brindlecove::Cutscenes {
namespace {

using FlowTesting::FlowHarness;

// A cutscene scene as content builds it: panels, the arrow, the click area,
// the switcher with its cover, and the panel player.
struct PanelScene {
    std::vector<Core::GameObject*> panels;
    ClickToAdvance* player = nullptr;
    CutsceneArrow* arrow = nullptr;
    Core::GameObject* clickArea = nullptr;
    LevelSwitcher* switcher = nullptr;
    // Panel indices in the order their start events fired. The subscriptions write here through
    // this, so a PanelScene must stay where it was built for as long as its player can raise those
    // events.
    std::vector<int> started;

    // Builds everything inside the harness, which owns the objects; the struct only keeps pointers
    // to them. The switcher and the player sit on objects created inactive, so their fields are
    // filled before activation lets the components run.
    PanelScene(FlowHarness& harness, int count, bool showArrow)
    {
        auto& cover = harness.Object("Cover");
        auto& animator = cover.AddComponent<Animation::Animator>();
        LevelSwitcher::BuildCoverAnimator(animator, FlowTesting::CoverSeconds);
        auto& switcherObject = harness.Object("LevelSwitcher", false);
        switcher = &switcherObject.AddComponent<LevelSwitcher>();
        switcher->mainAnimator = &animator;
        switcherObject.SetActive(true);

        auto& root = harness.Object("Cutscene", false);
        player = &root.AddComponent<ClickToAdvance>();
        for (int i = 0; i < count; ++i) {
            auto& panel = harness.Object("Panel" + std::to_string(i + 1));
            auto& cutscene = panel.AddComponent<Cutscene>();
            auto& timeline = panel.AddComponent<Animation::Timeline>();
            // The curve runs from 0 at time 0 to 1 at time 4, and its setter does nothing. It is
            // there to give the timeline a length of four seconds, so that there is something to
            // play and to skip.
            timeline.AddTrack<Animation::CurveTrack>(Animation::AnimationCurve::Linear(0.0f, 0.0f, 4.0f, 1.0f),
                                                     [](float) {});
            cutscene.timeline = &timeline;
            auto& images = panel.CreateChild("Images");
            images.AddComponent<Effects::EffectSequence>().Add<Effects::WaitEffect>(3.0f);
            cutscene.images = &images;
            panels.push_back(&panel);
            // The order of this list is the order in which the panels play, and it matches the
            // indices in panels.
            player->scenes.emplace_back(&cutscene);
        }
        auto& arrowObject = harness.Object("Arrow");
        arrow = &arrowObject.AddComponent<CutsceneArrow>();
        clickArea = &harness.Object("ClickArea");
        player->arrowAnimation = arrow;
        player->clickArea = clickArea;
        player->levelSwitcher = switcher;
        player->fader = &harness.Object("Fader");
        player->showArrow = showArrow;
        // The loop covers every hook the player offers, not just count of them, so a panel started
        // out of turn would show up in started too. Release gives up the handle, which leaves the
        // subscription in place after this statement; i is copied so that each hook records its
        // own index.
        for (int i = 0; i < ClickToAdvance::HookedPanels; ++i)
            (void)player->onSceneStartEvent[static_cast<std::size_t>(i)].Subscribe([this, i] { started.push_back(i); }).Release();
        root.SetActive(true);
    }

    // Gives -1 when no panel is on, the index when exactly one is, and -2 when several are. With
    // panels 0 and 2 on, active goes from -1 to 0 and then to -2, where it stays. Comparing the
    // result with an index therefore also proves that the other panels are off.
    [[nodiscard]] int ActivePanel() const
    {
        int active = -1;
        for (std::size_t i = 0; i < panels.size(); ++i)
            if (panels[i]->ActiveSelf())
                active = active == -1 ? static_cast<int>(i) : -2;
        return active;
    }
    // Reads the cover animator's state, so after a call that should start leaving the tests pump a
    // frame before they ask.
    [[nodiscard]] bool Leaving() const { return switcher->mainAnimator->IsInState("Covering"); }
};

class PanelsTest : public ::testing::TestWithParam<bool> {
protected:
    FlowHarness harness{false};
};

// Drives three panels by reporting each animation's end by hand instead of waiting for the
// timelines. The parameter is showArrow: without it the end of the last panel covers the screen
// directly, with it the scene stays until the arrow is clicked.
TEST_P(PanelsTest, PanelsFollowEachOtherAndTheLastOneLeavesOrWaitsForTheArrow)
{
    const bool showArrow = GetParam();
    const int count = 3;
    PanelScene scene(harness, count, showArrow);
    // The panels were not created inactive as the player's root was, so -1 here shows that
    // activating the player switched them off.
    EXPECT_EQ(scene.ActivePanel(), -1) << "panels wait for the reveal";

    // Stands in for the end of the cover's reveal. The first panel appears within this call,
    // without the start delay that the later ones have.
    scene.switcher->OnShowLevelCompleted();
    EXPECT_EQ(scene.ActivePanel(), 0);
    for (int panel = 1; panel < count; ++panel) {
        scene.player->OnSceneAnimationCompleted();
        // The extra 0.05 seconds carries the clock just past the delay, so the check does not sit
        // on the boundary.
        harness.Advance(ClickToAdvance::PanelStartDelaySeconds + 0.05);
        EXPECT_EQ(scene.ActivePanel(), panel);
        EXPECT_FALSE(scene.arrow->IsClickable()) << "middle panels advance on their own";
    }
    EXPECT_EQ(scene.started, (std::vector<int>{0, 1, 2}));

    scene.player->OnSceneAnimationCompleted();
    harness.PumpFrames(1);
    if (!showArrow) {
        EXPECT_TRUE(scene.Leaving());
        return;
    }
    EXPECT_FALSE(scene.Leaving());
    EXPECT_TRUE(scene.arrow->IsClickable());
    // With the click area off, the arrow is the way forward at this point.
    EXPECT_FALSE(scene.clickArea->ActiveSelf());
    scene.arrow->OnPointerClick({});
    harness.PumpFrames(1);
    EXPECT_TRUE(scene.Leaving());
}

INSTANTIATE_TEST_SUITE_P(ShowArrow, PanelsTest, ::testing::Bool());

// The guard counts from the moment the previous panel completed, not from the moment the new one
// appeared. The test tries a skip right after the change, just before the guard ends and just
// after it.
TEST(SkipGuard, ASkipWithinTwoSecondsOfAdvancingIsIgnored)
{
    FlowHarness harness(false);
    PanelScene scene(harness, 3, false);
    scene.switcher->OnShowLevelCompleted();
    scene.player->OnSceneAnimationCompleted();
    harness.Advance(ClickToAdvance::PanelStartDelaySeconds + 0.05);
    ASSERT_EQ(scene.ActivePanel(), 1);
    ASSERT_TRUE(scene.player->SceneAnimationPlaying());

    scene.player->SkipAnimation();
    EXPECT_TRUE(scene.player->SceneAnimationPlaying()) << "skipped too soon";
    // The start delay cancels out against the earlier advance: delay + 0.05 + guard - delay - 0.1
    // leaves guard - 0.05. With a guard of two seconds this is 1.95 seconds after advancing, still
    // too early.
    harness.Advance(ClickToAdvance::SkipGuardSeconds - ClickToAdvance::PanelStartDelaySeconds - 0.1);
    scene.player->SkipAnimation();
    EXPECT_TRUE(scene.player->SceneAnimationPlaying());

    // Brings the total to guard + 0.15, or 2.15 seconds for a guard of two, so the next skip
    // counts.
    harness.Advance(0.2);
    scene.player->SkipAnimation();
    EXPECT_FALSE(scene.player->SceneAnimationPlaying());
    // A skipped middle panel offers the arrow even though showArrow is false, unlike a panel that
    // ends by itself.
    EXPECT_TRUE(scene.arrow->IsClickable());
    auto* panel = scene.panels[1]->GetComponent<Cutscene>();
    EXPECT_FLOAT_EQ(panel->timeline->Time(), panel->timeline->Duration()) << "the panel jumps to its end";
    EXPECT_FALSE(panel->timeline->IsPlaying());
    // The image effects are not cut off: their sequence gets a tiny duration multiplier, so what
    // remains of it runs through almost at once.
    EXPECT_LT(panel->images->GetComponent<Effects::EffectSequence>()->durationMultiplier, 0.001f);
}

// Activating the image has two meanings here. The first time it binds the effects to their targets
// and hides the image again; the second time it plays them.
TEST(CutsceneImages, FeedbacksBindToTheirImageAndPlayWhenItShows)
{
    FlowHarness harness(false);
    // Stays inactive until the effects and the initializer are attached, because the first
    // activation is what triggers the binding.
    auto& image = harness.Object("Image", false);
    auto& sprite = image.AddComponent<Render::ShapeRenderer>();
    auto& holder = image.CreateChild("Feedbacks");
    auto& sequence = holder.AddComponent<Effects::EffectSequence>();
    auto& fade = sequence.Add<Effects::ColorFade>();
    auto& scale = sequence.Add<Effects::ScaleTween>();
    auto& move = sequence.Add<Effects::PositionTween>();
    auto& init = holder.AddComponent<InitializeCutsceneFeedbacks>();
    init.feedbacks = &sequence;
    image.SetActive(true);

    EXPECT_TRUE(init.Initialized());
    EXPECT_FALSE(image.ActiveSelf()) << "the image waits to be shown";
    // The colour fade needs the renderer component, while the scale and position tweens work on
    // the image object itself, not on the Feedbacks child that holds them.
    EXPECT_EQ(fade.target.Get(), &sprite);
    EXPECT_EQ(scale.target.Get(), &image);
    EXPECT_EQ(move.target.Get(), &image);
    EXPECT_FALSE(sequence.IsPlaying());
    image.SetActive(true);
    EXPECT_TRUE(sequence.IsPlaying());
}

// The level with its cutscene loader, and a cutscene scene that can also be played alone.
class CutsceneLoaderTest : public ::testing::Test {
protected:
    // The list and both scenes have to be registered before Level1 loads, since loading it creates
    // the loader that asks for them. Instance is read last for the same reason.
    void SetUp() override
    {
        CutscenesListSO::Register(std::string(CutsceneLoader::AssetKey), [] {
            auto list = std::make_shared<CutscenesListSO>();
            // Cutscene2 is the only entry, which is what makes Cutscene4 an unlisted request in a
            // later test.
            list->scenes = {{LoadableLevel::Cutscene2, "Cutscene2", Core::LoadSceneMode::Additive}};
            return std::shared_ptr<const CutscenesListSO>(list);
        });
        harness.GetEngine().Scenes().Register("Cutscene2", [](Core::Scene& scene) {
            scene.CreateObject("StandaloneOnly").AddComponent<CutsceneInGameDetector>();
        });
        harness.GetEngine().Scenes().Register("Level1", [](Core::Scene& scene) {
            scene.CreateObject("CutsceneLoader").AddComponent<CutsceneLoader>();
        });
        harness.GetEngine().Scenes().LoadScene("Level1");
        loader = CutsceneLoader::Instance();
    }

    // Null while Cutscene2 is not loaded, so the tests check the pointer before they ask whether
    // the object is active.
    [[nodiscard]] Core::GameObject* StandaloneOnly() const
    {
        Core::Scene* scene = harness.GetEngine().Scenes().GetScene("Cutscene2");
        return scene != nullptr ? scene->FindObject("StandaloneOnly") : nullptr;
    }

    // Mutable so that the const StandaloneOnly can reach the engine through it.
    mutable FlowHarness harness{false};
    CutsceneLoader* loader = nullptr;
};

// Follows one request from the wait for settings through overlay, scene and unload, then repeats
// it to show that the loader remembers what it has played.
TEST_F(CutsceneLoaderTest, CutscenePlaysOnTopOncePerLoader)
{
    ASSERT_NE(loader, nullptr);
    EXPECT_FALSE(loader->DataLoaded()) << "the settings arrive asynchronously";
    // Requested before the settings are there: the loader has to hold on to the request and
    // continue once they arrive.
    loader->InitCutscene(LoadableLevel::Cutscene2, Music::LevelMusicTitle::MainRoom);
    harness.PumpFrames(3);
    EXPECT_TRUE(loader->DataLoaded());
    ASSERT_NE(loader->LoadedFadeController(), nullptr) << "the overlay fades in first";
    EXPECT_TRUE(loader->playedCutsceneName.empty());

    // Long enough for the overlay's fade to end. Only then is the scene loaded and its name
    // recorded.
    harness.Advance(1.1);
    EXPECT_EQ(loader->playedCutsceneName, "Cutscene2");
    ASSERT_NE(StandaloneOnly(), nullptr);
    EXPECT_FALSE(StandaloneOnly()->ActiveSelf()) << "parts for the scene alone stay off on top of a level";
    EXPECT_EQ(harness.Count("<color=yellow>[Cutscene loader]</color> Playing cutscene: Cutscene2"), 1);
    EXPECT_EQ(harness.Count("<color=yellow>[Cutscene loader]</color> Scene loaded Additive: Cutscene2"), 1);

    loader->InitFadeOut();
    harness.GetEngine().Scenes().UnloadScene("Cutscene2");
    harness.Advance(1.2);
    EXPECT_TRUE(loader->playedCutsceneName.empty()) << "the unloaded scene frees the loader";
    EXPECT_EQ(loader->LoadedFadeController(), nullptr) << "the overlay went at the end of its fade";

    // playedCutsceneName is empty again by now, so it cannot be what blocks the repeat.
    // PlayedCutscenes keeps its entry after the unload, and the second request brings up neither
    // scene nor overlay.
    loader->InitCutscene(LoadableLevel::Cutscene2, Music::LevelMusicTitle::None);
    harness.Advance(2.0);
    EXPECT_EQ(harness.Count("Playing cutscene: Cutscene2"), 1);
    EXPECT_EQ(loader->LoadedFadeController(), nullptr);
    EXPECT_EQ(loader->PlayedCutscenes(), std::vector<LoadableLevel>{LoadableLevel::Cutscene2});
}

// The track named in the request is selected at once, but the source keeps the old clip while it
// fades out. The clip changes when the cutscene's player moves on to the next level.
TEST_F(CutsceneLoaderTest, MusicHandsOverToTheNextTrackAfterTheCutscene)
{
    std::vector<float> tone(4800, 0.2f);
    auto cell = harness.Audio().CreateClip("TheCell", tone, 1, harness.Audio().SampleRate());
    auto room = harness.Audio().CreateClip("MainRoom", tone, 1, harness.Audio().SampleRate());
    auto& music = harness.Object("Music", false);
    auto& source = music.AddComponent<Audio::AudioSource>();
    source.SetClip(cell);
    source.SetLoop(true);
    auto& fader = music.AddComponent<Music::AudioSourceFader>();
    auto& controller = music.AddComponent<Music::LevelMusicController>();
    controller.SetTracks({Music::LevelMusic(Music::LevelMusicTitle::TheCell, cell),
                          Music::LevelMusic(Music::LevelMusicTitle::MainRoom, room)});
    music.SetActive(true);
    source.Play();

    loader->InitCutscene(LoadableLevel::Cutscene2, Music::LevelMusicTitle::MainRoom);
    harness.Advance(1.1);
    EXPECT_EQ(controller.CurrentTrack(), Music::LevelMusicTitle::MainRoom);
    EXPECT_TRUE(fader.IsFadingOut()) << "the level's music fades out while the cutscene plays";
    harness.Advance(1.5);

    PanelScene scene(harness, 1, false);
    // Its end leaves for a level this build lacks, so the level here stays loaded.
    scene.switcher->_cutsceneLoadingMode = CutsceneLoadingMode::Solo;
    scene.switcher->nextLevel = LoadableLevel::Level2;
    // Called directly, so no panel has to play first.
    scene.player->MoveToNextLevel();
    harness.Advance(1.2);
    EXPECT_EQ(source.Clip(), room) << "the selected track starts when the cutscene ends";
    EXPECT_TRUE(fader.IsFadingIn());
}

// The overlay comes up before the scene is looked up, so a failed lookup logs a message and leaves
// the overlay standing with no played name.
TEST_F(CutsceneLoaderTest, RequestForAnUnlistedCutsceneLeavesTheOverlay)
{
    loader->InitCutscene(LoadableLevel::Cutscene4, Music::LevelMusicTitle::None);
    harness.Advance(1.2);
    EXPECT_EQ(harness.Count("<color=yellow>[Cutscene loader]</color> Scene not found"), 1);
    EXPECT_NE(loader->LoadedFadeController(), nullptr);
    EXPECT_TRUE(loader->playedCutsceneName.empty());
}

TEST_F(CutsceneLoaderTest, SettingsThatNeverArriveDropTheRequestSilently)
{
    // A loader whose asset gives nothing.
    harness.GetEngine().Scenes().Register("Level9", [](Core::Scene& scene) {
        scene.CreateObject("CutsceneLoader").AddComponent<CutsceneLoader>();
    });
    // Registered under the same key before Level9 loads, so that the new loader gets the null list
    // instead of the one from SetUp.
    CutscenesListSO::Register(std::string(CutsceneLoader::AssetKey), [] { return nullptr; });
    harness.GetEngine().Scenes().LoadScene("Level9");
    // Read again because Level9 brings its own loader; the fixture's pointer belongs to the one in
    // Level1.
    CutsceneLoader* empty = CutsceneLoader::Instance();
    ASSERT_NE(empty, nullptr);
    empty->InitCutscene(LoadableLevel::Cutscene2, Music::LevelMusicTitle::None);
    // Five frames past the limit, so the loader has given up waiting by the time of the checks.
    harness.PumpFrames(CutsceneLoader::SettingsWaitFrames + 5);
    EXPECT_EQ(empty->LoadedFadeController(), nullptr);
    EXPECT_EQ(harness.Count("Cutscene loader"), 0);
}

// The scene is loaded directly, not through InitCutscene. Level1 and its loader are still there,
// so the presence of a loader alone does not switch the standalone parts off.
TEST_F(CutsceneLoaderTest, CutsceneSceneAloneKeepsItsStandaloneParts)
{
    harness.GetEngine().Scenes().LoadScene("Cutscene2", Core::LoadSceneMode::Additive);
    ASSERT_NE(StandaloneOnly(), nullptr);
    EXPECT_TRUE(StandaloneOnly()->ActiveSelf());
}

} // namespace
} // namespace Brindlecove::Cutscenes
