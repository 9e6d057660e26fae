// SPDX-License-Identifier: MIT
#include "engine/effects/standard_effects.hpp"
#include "game/interaction/input_maps/binding_overrides.hpp"
#include "game/services/accessibility/accessibility.hpp"
#include "game/menu/options/controls_screen.hpp"
#include "game/menu/options/display.hpp"
#include "game/menu/options/display_settings.hpp"
#include "game/menu/options/language_selector.hpp"
#include "game/menu/options/options_graphics.hpp"
#include "game/menu/options/options_sound.hpp"
#include "game/menu/options/screens.hpp"
#include "game/menu/options/slider.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/sound_manager.hpp"
#include "engine/audio/sound_manager_component.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/render/window.hpp"
#include "game/menu/cross_promotion/rate_my_app.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "game/services/achievements/steam.hpp"
#include "game/services/platform_visibility.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::UI {
namespace {

using Render::Resolution;

// A display whose state the test sets; SetScreen changes it as a screen would.
class TestDisplay final : public IDisplay {
public:
    // Tests set these fields before Open to choose the state the screen finds.
    EngineDisplayMode mode = EngineDisplayMode::FullScreenWindow;
    Resolution current{1920, 1080, 60};
    Render::Size window{1920, 1080};
    // The current resolution sits in the middle, so both arrows have a neighbour to move to before
    // any wrapping.
    std::vector<Resolution> resolutions{{2560, 1440, 60}, {1920, 1080, 60}, {1280, 720, 60}};
    struct Call {
        int width, height;
        EngineDisplayMode mode;
    };
    // One entry for each SetScreen call, in order; tests use it to see that a change was applied
    // once, or not at all.
    std::vector<Call> calls;

    [[nodiscard]] EngineDisplayMode CurrentMode() const override { return mode; }
    [[nodiscard]] Resolution CurrentResolution() const override { return current; }
    [[nodiscard]] Render::Size WindowSize() const override { return window; }
    [[nodiscard]] std::vector<Resolution> Resolutions() const override { return resolutions; }
    void SetScreen(int width, int height, EngineDisplayMode m) override
    {
        calls.push_back({width, height, m});
        mode = m;
        window = {width, height};
        // A windowed change resizes only the window and leaves the screen's resolution alone:
        // SetScreen(1280, 720, Windowed) gives a 1280x720 window on a display still at 1920x1080.
        // In the other modes the resolution follows and keeps its refresh rate.
        if (m != EngineDisplayMode::Windowed)
            current = {width, height, current.refreshRate};
    }
};

// Builds the expected text with the separator as a parameter, because the screen shows "1920x1080"
// when opened and "1920 x 1080" after a selection. The refresh rate is not part of the label.
std::string Label(const Resolution& r, const char* separator)
{
    return std::to_string(r.width) + separator + std::to_string(r.height);
}

// Gives each test an engine, pointer input, a log capture, a loopback sound device and storage of
// its own. The constructor prepares everything the screen looks up, and a test then adjusts the
// display and calls Open. After that, Click and the label readers act on the built screen.
class OptionsTest : public Core::Testing::EngineTest {
protected:
    OptionsTest()
    {
        // Stored settings go to a configuration folder of the test's own.
        config = std::filesystem::path(::testing::TempDir()) / "options_config";
        // Clears what an earlier run stored, so each test starts from default settings.
        std::filesystem::remove_all(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        // Pointer positions are given in world units (100 reference pixels each).
        input.Pointers().SetScreenToWorld([](Core::Vec2 s) { return s; });
        // In the same world units, so 0.1 means 10 reference pixels of movement before a press
        // becomes a drag.
        input.Pointers().dragThreshold = 0.1f;
        // The scene's sound manager on a loopback device, storing in the test folder.
        device = Audio::AudioDevice::OpenLoopback();
        // Shared before the SoundManager object is activated below, so the manager finds this
        // device when it wakes.
        Audio::AudioDevice::SetShared(device.get());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("sound_") + info->test_suite_name() + "_" + info->name() + ".cfg";
        // Names of parameterized tests contain slashes, as in "Modes/RefreshOnlyTest", which would
        // turn part of the file name into folders.
        std::replace(name.begin(), name.end(), '/', '_');
        storage = std::filesystem::path(::testing::TempDir()) / name;
        std::filesystem::remove(storage);
        // Created inactive so that the storage path is set before the component wakes and reads
        // its settings.
        auto& object = engine.CreateObject("SoundManager", false);
        object.AddComponent<Audio::SoundManagerComponent>().storage = storage;
        object.SetActive(true);
    }
    ~OptionsTest() override
    {
        // The current display and the platform override are shared by the whole process, so they
        // are put back before the next test.
        IDisplay::SetCurrent(nullptr);
        OverrideBuildPlatform(std::nullopt);
        // Unloading the scene here destroys its objects while the input, the display and the sound
        // device are still alive; the fixture's members go only after this body has run.
        engine.Scenes().UnloadScene(engine.Scenes().ActiveScene()->Name());
        Audio::AudioDevice::SetShared(nullptr);
    }
    // The options screen the menus show, on the given display.
    void Open(IDisplay* display)
    {
        // The display has to be set before the screen is built, because the screen takes its mode
        // and resolution from it when shown.
        IDisplay::SetCurrent(display);
        screen = &engine.CreateObject("Options");
        BuildOptionsScreen(*screen);
        graphics = screen->GetComponentInChildren<OptionsGraphics>();
        sound = screen->GetComponentInChildren<OptionsSound>();
        // These assertions return from Open, not from the test that called it.
        ASSERT_NE(graphics, nullptr);
        ASSERT_NE(sound, nullptr);
    }
    Core::GameObject& Find(const std::string& path) const
    {
        // Paths are relative to Content. The controls and accessibility pages sit beside it, so
        // their tests look them up on the screen itself.
        Core::GameObject* found = screen->FindChild("Content/" + path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    [[nodiscard]] std::string ResolutionLabel() const
    {
        return Find("Graphics/Rows/ResolutionRow/Value").GetComponent<Render::TextRenderer>()->GetText();
    }
    [[nodiscard]] std::string ModeKey() const
    {
        // Reads the localization key, not the shown text, so the check does not depend on which
        // language is loaded.
        return Find("Graphics/Rows/DisplayModeRow/Value").GetComponent<L10n::LocalizedText>()->Key();
    }
    [[nodiscard]] bool ApplyShown() const { return Find("Graphics/Rows/ApplyButton").ActiveSelf(); }
    // Press and release happen at the same point and time, so this counts as a click and not a
    // drag. No frame runs here: tests read labels straight afterwards, and those that need a frame
    // call Frame themselves.
    void Click(const std::string& path)
    {
        const Core::Vec2 at = Find(path).GetTransform().Position();
        input.Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
        input.Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
    }
    // Counts matching lines, not occurrences, so a line holding the text twice still counts once.
    [[nodiscard]] int Count(std::string_view text) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    std::vector<std::string> lines;
    // Declared after lines, which its callback fills, so the capture is removed before the vector
    // is destroyed.
    Core::PlatformLog::SinkOverride capture{[this](Core::LogChannel, std::string_view line) { lines.emplace_back(line); }};
    Input::InputRuntime input{engine, Input::InputRuntime::Options{false, {}}};
    std::filesystem::path config;
    std::unique_ptr<Audio::AudioDevice> device;
    std::filesystem::path storage;
    TestDisplay display;
    // Set by Open and null until then. The engine owns the objects; these pointers only refer to
    // them.
    Core::GameObject* screen = nullptr;
    OptionsGraphics* graphics = nullptr;
    OptionsSound* sound = nullptr;
};

TEST_F(OptionsTest, ResolutionLabelLosesItsSpacesOnlyWhenOpened)
{
    Open(&display);
    EXPECT_EQ(ResolutionLabel(), Label(display.current, "x"));
    Click("Graphics/Rows/ResolutionRow/NextButton");
    // The middle entry is current, so one step forward selects 1280 x 720, now shown with spaces.
    // Stepping back returns to 1920 but keeps the spaced form.
    EXPECT_EQ(ResolutionLabel(), Label(display.resolutions[2], " x "));
    Click("Graphics/Rows/ResolutionRow/PreviousButton");
    EXPECT_EQ(ResolutionLabel(), Label(display.current, " x "));
    EXPECT_EQ(graphics->selectedResolution, display.current);
}

TEST_F(OptionsTest, ResolutionOutsideTheListWrapsToTheEnds)
{
    // 1600x900 is not in the list, so there is no position to step from: next has to give the
    // first entry and previous the last.
    display.current = {1600, 900, 60};
    Open(&display);
    graphics->SelectNextResolution();
    EXPECT_EQ(graphics->selectedResolution, display.resolutions.front());
    // Puts the unlisted resolution back, so that previous is also tried from outside the list.
    graphics->SelectResolution(display.current);
    graphics->SelectPrevResolution();
    EXPECT_EQ(graphics->selectedResolution, display.resolutions.back());
    // From the last entry "next" starts again at the first; from the first "previous" goes to the last.
    graphics->SelectNextResolution();
    EXPECT_EQ(graphics->selectedResolution, display.resolutions.front());
    graphics->SelectPrevResolution();
    EXPECT_EQ(graphics->selectedResolution, display.resolutions.back());
}

TEST_F(OptionsTest, NoResolutionsIsAWarningAndKeepsTheSelection)
{
    // Emptied before Open, so the screen never sees a list; the current resolution must survive as
    // the selection.
    display.resolutions.clear();
    Open(&display);
    graphics->SelectNextResolution();
    graphics->SelectPrevResolution();
    // One warning for each of the two calls, and none from opening the screen. The text is
    // compared exactly as it is logged.
    EXPECT_EQ(Count("No resulutions found"), 2);
    EXPECT_EQ(graphics->selectedResolution, display.current);
}

// Pairs a display mode with whether a change of refresh rate alone should bring up the Apply
// button.
struct ApplyCase {
    EngineDisplayMode mode;
    bool expectedShown;
};

class RefreshOnlyTest : public OptionsTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(RefreshOnlyTest, ChangingOnlyTheRefreshRateMattersOutsideTheWindow)
{
    display.mode = GetParam().mode;
    Open(&display);
    // A freshly opened screen matches the display, so there is nothing to apply yet.
    EXPECT_FALSE(ApplyShown());
    Resolution other = display.current;
    // Same width and height at 120 instead of 60, so the rate is the only difference. In a window
    // it has no effect and the button stays hidden.
    other.refreshRate = display.current.refreshRate + 60;
    graphics->SelectResolution(other);
    EXPECT_EQ(ApplyShown(), GetParam().expectedShown);
}

INSTANTIATE_TEST_SUITE_P(Modes, RefreshOnlyTest,
                         ::testing::Values(ApplyCase{EngineDisplayMode::FullScreenWindow, true},
                                           ApplyCase{EngineDisplayMode::Windowed, false}));

TEST_F(OptionsTest, ModeArrowsCycleTheOfferedModesAndApplySetsTheScreen)
{
    Open(&display);
    EXPECT_EQ(ModeKey(), "UI_WINDOW_MODE_BORDERLESS_WINDOW");
    Click("Graphics/Rows/DisplayModeRow/NextButton");
    EXPECT_EQ(ModeKey(), "UI_WINDOW_MODE_WINDOWED");
    EXPECT_TRUE(ApplyShown());
    // Two modes are offered, so a second step forward wraps to the one in use, and with nothing
    // left to change the button disappears.
    Click("Graphics/Rows/DisplayModeRow/NextButton");
    EXPECT_EQ(ModeKey(), "UI_WINDOW_MODE_BORDERLESS_WINDOW");
    EXPECT_FALSE(ApplyShown());
    // Stepping back from the first mode wraps to the last, which is Windowed; the recorded call
    // below confirms it.
    Click("Graphics/Rows/DisplayModeRow/PreviousButton");
    Click("Graphics/Rows/ResolutionRow/NextButton");

    Click("Graphics/Rows/ApplyButton");
    // Mode and resolution were both changed, yet they have to reach the display in a single
    // SetScreen call.
    ASSERT_EQ(display.calls.size(), 1u);
    EXPECT_EQ(display.calls[0].width, display.resolutions[2].width);
    EXPECT_EQ(display.calls[0].height, display.resolutions[2].height);
    EXPECT_EQ(display.calls[0].mode, EngineDisplayMode::Windowed);
    // Once applied, the chosen mode is also the selected one, so the two indexes agree.
    EXPECT_EQ(graphics->selectedModeIndex, graphics->newModeIndex);
    // The button is brought up to date once the display has settled.
    Frame();
    Frame();
    Frame();
    EXPECT_FALSE(ApplyShown());
}

TEST_F(OptionsTest, AppliedDisplayComesBackInTheNextRun)
{
    Open(&display);
    EXPECT_EQ(graphics->displayStorage, DisplaySettings::DefaultStorage());
    graphics->SelectNextVideoMode();
    graphics->SelectResolution(display.resolutions[2]);
    graphics->Apply();

    // A fresh display starts in full-screen window mode at 1920x1080, so a windowed 1280x720 call
    // can only come from the stored file.
    TestDisplay nextRun;
    ASSERT_TRUE(DisplaySettings::Restore(nextRun, graphics->displayStorage));
    ASSERT_EQ(nextRun.calls.size(), 1u);
    EXPECT_EQ(nextRun.calls[0].mode, graphics->availableModes[static_cast<std::size_t>(graphics->newModeIndex)]);
    EXPECT_EQ(nextRun.calls[0].width, display.resolutions[2].width);
    EXPECT_EQ(nextRun.calls[0].height, display.resolutions[2].height);
}

TEST_F(OptionsTest, ADamagedDisplayFileRestoresNothing)
{
    const auto path = config / "display_damaged.cfg";
    // Modes 0 and 2 are refused even with a size that would do. The other three use mode 3 and
    // fail on the size: a width of 10, a width with a trailing letter, which must not be read as
    // 1280, and a missing height.
    for (const char* content : {"mode=0\nwidth=1280\nheight=720\n", "mode=2\nwidth=1280\nheight=720\n",
                                "mode=3\nwidth=10\nheight=720\n", "mode=3\nwidth=1280x\nheight=720\n",
                                "mode=3\nwidth=1280\n"}) {
        std::filesystem::create_directories(config);
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before Restore reads it. Each round overwrites the previous content.
        std::ofstream(path) << content;
        TestDisplay nextRun;
        EXPECT_FALSE(DisplaySettings::Restore(nextRun, path)) << content;
        // Restore has to check the whole file before it touches the display; a refused file must
        // not cause even one SetScreen call.
        EXPECT_TRUE(nextRun.calls.empty());
    }
}

TEST_F(OptionsTest, AScreenBuiltBeforeTheWindowLearnsTheModeWhenShown)
{
    display.mode = EngineDisplayMode::Windowed;
    // With no display to describe, the rows stay hidden instead of showing made-up values.
    Open(nullptr);
    EXPECT_FALSE(Find("Graphics/Rows").ActiveSelf());
    screen->SetActive(false);
    IDisplay::SetCurrent(&display);
    // Hiding and showing again is what makes the screen read the display; setting a new current
    // display alone does not refresh it here.
    screen->SetActive(true);
    EXPECT_EQ(graphics->availableModes[static_cast<std::size_t>(graphics->selectedModeIndex)], EngineDisplayMode::Windowed);
    EXPECT_EQ(ModeKey(), "UI_WINDOW_MODE_WINDOWED");
    EXPECT_TRUE(Find("Graphics/Rows").ActiveSelf());
    EXPECT_FALSE(ApplyShown());
}

TEST_F(OptionsTest, PhonesHideTheGraphicsRows)
{
    // Set before Open, so the platform is known when the screen decides which rows to show. The
    // destructor removes the override.
    OverrideBuildPlatform(BuildPlatform::Android);
    Open(&display);
    EXPECT_FALSE(Find("Graphics/Rows").ActiveSelf());
    EXPECT_TRUE(Find("Sound").ActiveInHierarchy());
}

TEST_F(OptionsTest, TheRealWindowShowsItsResolutionAndTakesTheChosenSize)
{
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The dummy video driver lets SDL create this window without a real screen.
    Render::Window window(Render::WindowSettings{"Options", 800, 600});
    // Lives on this test's stack, so it has to stop being the current display before the test
    // ends; the later SetCurrent(nullptr) takes care of that.
    WindowDisplay real(window);
    Open(&real);
    EXPECT_EQ(ResolutionLabel(), Label(real.CurrentResolution(), "x"));
    EXPECT_EQ(graphics->availableModes[static_cast<std::size_t>(graphics->selectedModeIndex)], EngineDisplayMode::Windowed);
    ASSERT_FALSE(real.Resolutions().empty());

    Resolution smaller{640, 480, 0};
    // 640x480 differs from the 800x600 window, so there is something to apply. After Apply the
    // window has its new size at once, but the button is checked only after a few frames.
    graphics->SelectResolution(smaller);
    EXPECT_TRUE(ApplyShown());
    graphics->Apply();
    EXPECT_EQ(window.GetSize(), (Render::Size{640, 480}));
    Frame();
    Frame();
    Frame();
    EXPECT_FALSE(ApplyShown());

    graphics->SelectNextVideoMode();
    graphics->Apply();
    // Checked on the window itself, so the mode must have passed from the options screen's
    // enumeration to the renderer's.
    EXPECT_EQ(window.GetDisplayMode(), Render::DisplayMode::FullscreenWindow);

    // Without a display handed over, the game's window is found by itself.
    IDisplay::SetCurrent(nullptr);
    auto* found = dynamic_cast<SdlWindowDisplay*>(IDisplay::Current());
    ASSERT_NE(found, nullptr);
    // Comparing native handles shows that the display wraps the existing window and did not open
    // another one.
    EXPECT_EQ(found->Native(), window.Native());
    EXPECT_EQ(found->CurrentMode(), EngineDisplayMode::FullScreenWindow);
    found->SetScreen(700, 500, EngineDisplayMode::Windowed);
    EXPECT_EQ(found->CurrentMode(), EngineDisplayMode::Windowed);
    // The size set through the found display is visible on the original window object, as both act
    // on the same native window.
    EXPECT_EQ(window.GetSize(), (Render::Size{700, 500}));
}

// The sound block with a real sound manager on a loopback device.
class SoundOptionsTest : public OptionsTest {
protected:
    // Runs after the fixture's constructor, so the sound manager already exists when the screen is
    // built.
    void SetUp() override { Open(&display); }
    // What a restart would read back.
    [[nodiscard]] std::pair<float, float> Stored() const
    {
        // A second manager on the same file sees only what was written, never volumes held in
        // memory by the running one. The pair is music first, then effects.
        Audio::SoundManager reread(*device, storage);
        return {reread.MusicVolume(), reread.EffectsVolume()};
    }
    Core::Vec2 SliderPoint(const std::string& row, float value)
    {
        auto& slider = Find("Sound/" + row + "/Slider");
        const float width = slider.GetComponent<Slider>()->width;
        // The slider's position is its centre, so 0.5 maps to no offset, 0.9 to 0.4 of the width
        // to the right and 0 to half the width to the left.
        return slider.GetTransform().Position() + Core::Vec2{(value - 0.5f) * width, 0.0f};
    }
};

TEST_F(SoundOptionsTest, DraggingForThreeSecondsSavesOnceASecondAfterItStops)
{
    // Press on the music slider and drag it back and forth for 3 s.
    input.Pointers().PointerDown(Input::kMousePointerId, SliderPoint("MusicRow", 0.9f), Input::PointerButton::Left,
                                 engine.UnscaledTime());
    float value = 0.9f;
    for (int frame = 0; frame < 180; ++frame) {
        // Jumps between 0.2 and 0.79 so that the value changes on every frame: frame 0 gives 0.2,
        // frame 1 gives 0.27 and frame 9 wraps to 0.23. The last frame, 179, gives 1253 % 60 = 53,
        // which is 0.73.
        value = 0.2f + 0.6f * static_cast<float>((frame * 7) % 60) / 60.0f;
        input.Pointers().PointerMove(Input::kMousePointerId, SliderPoint("MusicRow", value), engine.UnscaledTime());
        Frame();
    }
    const float last = sound->musicVolumeSlider.Get()->Value();
    EXPECT_NEAR(last, value, 0.01f);
    // Released where the last move ended, so letting go does not change the value again.
    input.Pointers().PointerUp(Input::kMousePointerId, SliderPoint("MusicRow", value), Input::PointerButton::Left,
                               engine.UnscaledTime());
    EXPECT_EQ(Count("Saving sound manager settings"), 0) << "nothing stored while the slider moves";
    // The fixture deleted this file, so finding none confirms what the log says: no write has
    // happened yet.
    EXPECT_FALSE(std::filesystem::exists(storage));

    // Stops just short of the delay; the next 0.2 s cross it. Together the two checks place the
    // save within that short span after the last change.
    PlayFor(OptionsSound::SaveDelaySeconds - 0.1);
    EXPECT_EQ(Count("Saving sound manager settings"), 0);
    PlayFor(0.2);
    EXPECT_EQ(Count("Saving sound manager settings"), 1);
    EXPECT_NEAR(Stored().first, last, 1e-4f);
    EXPECT_NEAR(Stored().second, 1.0f, 1e-4f) << "effects untouched";
    // More time without a change must not produce another save.
    PlayFor(2.0);
    EXPECT_EQ(Count("Saving sound manager settings"), 1);
}

TEST_F(SoundOptionsTest, VolumesAreStoredApartAndShownOnTheNextOpening)
{
    sound->SetSfxVolume(0.25f);
    sound->SetMusicVolume(0.5f);
    // Closing the screen before the second is up still saves.
    screen->SetActive(false);
    // The screen stays hidden during this time, so the pending save must not depend on it being
    // shown. Two changed volumes still make one save.
    PlayFor(OptionsSound::SaveDelaySeconds + 0.1);
    EXPECT_EQ(Count("Saving sound manager settings"), 1);
    EXPECT_NEAR(Stored().first, 0.5f, 1e-4f);
    EXPECT_NEAR(Stored().second, 0.25f, 1e-4f);

    screen->SetActive(true);
    // The sliders are filled from the stored volumes on showing, and each must get its own: 0.5
    // for music, 0.25 for effects.
    EXPECT_NEAR(sound->musicVolumeSlider.Get()->Value(), 0.5f, 1e-4f);
    EXPECT_NEAR(sound->sfxVolumeSlider.Get()->Value(), 0.25f, 1e-4f);
    // Filling the sliders also changes their values; waiting past the delay shows that this is not
    // taken for a change by the player.
    PlayFor(OptionsSound::SaveDelaySeconds + 0.1);
    EXPECT_EQ(Count("Saving sound manager settings"), 1) << "showing stored values saves nothing";
}

TEST_F(OptionsTest, WithoutASoundManagerTheSlidersDoNothing)
{
    engine.FindObject("SoundManager")->Destroy();
    // The object must really be gone before the block looks for a manager, so a frame runs after
    // Destroy.
    Frame();
    // Built by hand instead of through Open, because the full options screen brings a sound
    // manager of its own. Created inactive so that the lookup, and its warning, happen on
    // activation.
    auto& block = engine.CreateObject("Sound", false).AddComponent<OptionsSound>();
    block.GetGameObject().SetActive(true);
    EXPECT_EQ(Count("Sound manager not found"), 1);
    block.SetMusicVolume(0.3f);
    // Longer than the save delay, so a save wrongly set in motion by the volume change would have
    // appeared by now.
    PlayFor(1.5);
    EXPECT_EQ(Count("Saving sound manager settings"), 0);
}

TEST_F(OptionsTest, AScreenInASceneWithoutSoundManagerBringsOne)
{
    engine.FindObject("SoundManager")->Destroy();
    Frame();
    Open(&display);
    // The only manager was destroyed above, so the one found here came with the screen. The
    // missing warning shows that it was there before the sound block looked for it.
    EXPECT_NE(engine.FindObject("SoundManager"), nullptr);
    EXPECT_EQ(Count("Sound manager not found"), 0);
}

TEST_F(OptionsTest, LanguageChoiceIsShownAndKeptAcrossRuns)
{
    const auto storage = std::filesystem::path(::testing::TempDir()) / "options_language.cfg";
    std::filesystem::remove(storage);
    const std::vector<L10n::Language> languages{{"English", "en", "English"}, {"French", "fr", "Français"}};
    L10n::StringStore store(storage);
    store.SetLanguages(languages);
    store.SetTargetLanguage("English");

    Open(&display);
    auto* selector = screen->GetComponentInChildren<LanguageSelector>();
    ASSERT_NE(selector, nullptr);
    // Swaps in the test's own store; hiding and showing the screen then makes the selector read
    // it.
    selector->store = &store;
    screen->SetActive(false);
    screen->SetActive(true);
    auto* label = Find("LanguageRow/Value").GetComponent<Render::TextRenderer>();
    // The label shows the display name, which differs from the internal name for the second
    // language: "Français" for "French".
    EXPECT_EQ(label->GetText(), languages[0].displayName);

    Click("LanguageRow/NextButton");
    EXPECT_EQ(label->GetText(), languages[1].displayName);
    // A new store on the same file stands for the next run. It gets the same language list, and
    // the choice itself has to come from the file.
    L10n::StringStore restarted(storage);
    restarted.SetLanguages(languages);
    ASSERT_NE(restarted.TargetLanguage(), nullptr);
    EXPECT_EQ(restarted.TargetLanguage()->name, languages[1].name);

    // With two languages, one more step forward wraps to English, and stepping back from there
    // wraps to French.
    Click("LanguageRow/NextButton");
    EXPECT_EQ(label->GetText(), languages[0].displayName) << "wraps around";
    Click("LanguageRow/PreviousButton");
    EXPECT_EQ(label->GetText(), languages[1].displayName);
}

// The controls page: a click on a key waits for the next key, which is
// kept and shown; a key another map listening at the same time uses is
// marked and explained; Escape first leaves the wait, then the page; "Reset
// all" brings the shipped keys back.
TEST_F(OptionsTest, ControlsAreRemappedFromThePageWithConflictsShown)
{
    // The checks below compare real English texts, so the game's own translations are loaded into
    // the shared store.
    L10n::StringStore::Shared().LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization");
    L10n::StringStore::Shared().SetTargetLanguage("English");
    const auto bindings = config / "bindings.cfg";
    // Redirected before the shared overrides are fetched and the page is built, so the player's
    // real bindings are neither read nor changed.
    InputMaps::BindingOverrides::SetSharedPath(bindings);
    auto& store = InputMaps::BindingOverrides::Shared();
    Open(&display);
    Frame();
    Click("ControlsButton");
    Frame();
    Core::GameObject* page = screen->FindChild("ControlsPage");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->ActiveInHierarchy());
    auto* remap = page->GetComponent<ControlsRemap>();
    // Unlike Click, this takes paths below the page and runs a frame afterwards, so the page can
    // react before the next check.
    const auto clickOn = [&](const std::string& path) {
        Core::GameObject* target = page->FindChild(path);
        ASSERT_NE(target, nullptr) << path;
        const Core::Vec2 at = target->GetTransform().Position();
        input.Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
        input.Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
        Frame();
    };
    // A frame runs after the press and another after the release, so each is seen separately;
    // without the first, key down and key up would fall into the same frame.
    const auto tap = [&](Input::Key key) {
        input.System().SetKey(key, true, engine.UnscaledTime());
        Frame();
        input.System().SetKey(key, false, engine.UnscaledTime());
        Frame();
    };
    const auto text = [&](const std::string& path) { return page->FindChild(path)->GetComponent<Render::TextRenderer>()->GetText(); };
    // Steps through the maps until CatMouse is showing. The limit of eight keeps a missing map
    // from looping forever, and the assertion below then reports it.
    for (int i = 0; i < 8 && remap->Maps()[remap->MapIndex()] != "CatMouse"; ++i)
        clickOn("MapRow/NextButton");
    ASSERT_EQ(remap->Maps()[remap->MapIndex()], "CatMouse");
    EXPECT_EQ(text("MapRow/Map"), "Cat and mouse");
    EXPECT_EQ(text("Rows/Row2/Action"), "Start the level again");
    EXPECT_EQ(text("Rows/Row2/Key/Label"), "R");

    clickOn("Rows/Row2/Key");
    EXPECT_TRUE(remap->Capturing());
    EXPECT_NE(text("Status").find("Start the level again"), std::string::npos) << text("Status");
    tap(Input::Key::D);  // drawing's toggle, listening during the whole level
    EXPECT_FALSE(remap->Capturing());
    EXPECT_EQ(text("Rows/Row2/Key/Label"), "D");
    // A conflict does not block the choice: D stays bound, and the row is marked while the status
    // names the other action.
    EXPECT_TRUE(page->FindChild("Rows/Row2/KeyConflict")->ActiveSelf());
    EXPECT_NE(text("Status").find("Start or stop drawing"), std::string::npos) << text("Status");
    // Reads the file afresh and compares it with the overrides in memory, so the new key must be
    // saved at once and not on closing the page.
    EXPECT_EQ(InputMaps::BindingOverrides(bindings).Rows(), store.Rows()) << "the change was not saved";

    clickOn("Rows/Row2/Pad");
    ASSERT_TRUE(remap->Capturing());
    // During a wait Escape cancels and is not taken as the new binding, so the pad label keeps its
    // old value.
    tap(Input::Key::Escape);
    EXPECT_FALSE(remap->Capturing());
    EXPECT_TRUE(page->ActiveSelf()) << "Escape during a wait closed the page";
    EXPECT_EQ(text("Rows/Row2/Pad/Label"), "Pad Y");
    // With no wait left to cancel, the same key now closes the page.
    tap(Input::Key::Escape);
    EXPECT_FALSE(page->ActiveSelf());

    Click("ControlsButton");
    Frame();
    // Reset restores the shipped key and must also clear the conflict mark and the conflicts in
    // the store, as both came from the changed binding.
    clickOn("ResetButton");
    EXPECT_EQ(text("Rows/Row2/Key/Label"), "R");
    EXPECT_FALSE(page->FindChild("Rows/Row2/KeyConflict")->ActiveSelf());
    EXPECT_TRUE(store.Conflicts().empty());
    // The page's Escape shortcut lets go of its input actions a frame after
    // it closes, while the fixture's input still exists.
    page->SetActive(false);
    Frame();
    // The overrides are shared by the process, so they are pointed at another file and later tests
    // do not pick up this test's bindings.
    InputMaps::BindingOverrides::SetSharedPath(config / "unused.cfg");
}

TEST_F(OptionsTest, AccessibilityChoicesApplyAtOnceAndAreKept)
{
    L10n::StringStore::Shared().LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization");
    L10n::StringStore::Shared().SetTargetLanguage("English");
    const auto file = config / "accessibility.cfg";
    // The folder was emptied by the fixture, so the page starts from the defaults that the first
    // checks expect.
    Accessibility::Settings::SetSharedPath(file);
    Open(&display);
    Frame();
    Click("AccessibilityButton");
    Frame();
    Core::GameObject* page = screen->FindChild("AccessibilityPage");
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->ActiveInHierarchy());
    const auto clickOn = [&](const std::string& path) {
        const Core::Vec2 at = page->FindChild(path)->GetTransform().Position();
        input.Pointers().PointerDown(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
        input.Pointers().PointerUp(Input::kMousePointerId, at, Input::PointerButton::Left, engine.UnscaledTime());
        Frame();
    };
    const auto value = [&](const char* row) {
        return page->FindChild(std::string(row) + "/Value")->GetComponent<Render::TextRenderer>()->GetText();
    };
    EXPECT_EQ(value("ReducedMotionRow"), "Off");
    EXPECT_EQ(value("SubtitleSizeRow"), "100 %");
    clickOn("ReducedMotionRow/NextButton");
    // Two steps of 25 take the size from 100 % to 150 %; the step back near the end of the test
    // gives 125 %.
    clickOn("SubtitleSizeRow/NextButton");
    clickOn("SubtitleSizeRow/NextButton");
    clickOn("SpeakerNamesRow/PreviousButton");
    EXPECT_EQ(value("ColorPaletteRow"), "Default");
    // Stepping back from the first palette wraps to the last. The first step forward then only
    // returns to Default, and the second reaches Protanopia.
    clickOn("ColorPaletteRow/PreviousButton");
    EXPECT_EQ(value("ColorPaletteRow"), "Tritanopia") << "the palettes go round";
    clickOn("ColorPaletteRow/NextButton");
    clickOn("ColorPaletteRow/NextButton");
    EXPECT_EQ(value("ColorPaletteRow"), "Protanopia");
    EXPECT_EQ(Accessibility::Settings::Shared().Palette(), Accessibility::ColorPalette::Protanopia);
    EXPECT_EQ(value("ReducedMotionRow"), "On");
    EXPECT_EQ(value("SubtitleSizeRow"), "150 %");
    EXPECT_EQ(value("SpeakerNamesRow"), "Off");
    // The choice has to reach the effects code straight away, not just the settings object.
    EXPECT_TRUE(Effects::ReducedMotion()) << "the shakes still move";
    // Built from the file while the page is still open, so every choice must have been written
    // when it was made.
    const Accessibility::Settings nextRun(file);
    EXPECT_TRUE(nextRun.ReducedMotion());
    EXPECT_EQ(nextRun.SubtitlePercent(), 150);
    EXPECT_FALSE(nextRun.SpeakerNames());
    EXPECT_EQ(nextRun.Palette(), Accessibility::ColorPalette::Protanopia);
    L10n::StringStore::Shared().SetTargetLanguage("French");
    // No frame runs after the language switch, so the open page has to update its texts as part of
    // the switch itself.
    EXPECT_EQ(value("ColorPaletteRow"), "Protanopie");
    // The string store is shared, so English returns for the checks that follow and for later
    // tests.
    L10n::StringStore::Shared().SetTargetLanguage("English");
    clickOn("SubtitleSizeRow/PreviousButton");
    EXPECT_EQ(value("SubtitleSizeRow"), "125 %");
    clickOn("BackButton");
    EXPECT_FALSE(page->ActiveSelf());
    Frame();
    // Moves the shared settings to another file, so later tests do not start with the choices made
    // here.
    Accessibility::Settings::SetSharedPath(config / "unused-accessibility.cfg");
}

} // namespace
} // namespace Brindlecove::UI

namespace Brindlecove::MainMenu {
namespace {

TEST(MenuServicesTest, StartedOnceAndKeptAcrossScenes)
{
    // The shared desktop kit stores its profile under the configuration folder.
    const auto config = std::filesystem::path(::testing::TempDir()) / "menu_services_config";
    std::filesystem::remove_all(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The services keep static state, so it is cleared before the test and again at its end, while
    // the engine still exists.
    MobileGameServices::ResetForTests();
    Core::PlatformLog::SinkOverride quiet{[](Core::LogChannel, std::string_view) {}};
    Core::ManualClock clock;
    Core::Engine engine(clock);
    // The builder runs on each load of the scene, so the second load asks for the services again
    // while the first ones are still alive.
    engine.Scenes().Register("Main", [](Core::Scene& scene) { BuildMenuServices(scene); });
    engine.Scenes().LoadScene("Main");
    engine.Tick();
    engine.Tick();
    engine.Scenes().LoadScene("Main");
    engine.Tick();
    ASSERT_NE(MobileGameServices::Instance(), nullptr);
    ASSERT_NE(RateMyAppManager::Instance(), nullptr);
    // Living in the kept-alive scene is what lets a service survive the reload of "Main".
    EXPECT_TRUE(MobileGameServices::Instance()->GetGameObject().GetScene().IsKeptAliveScene());
    EXPECT_TRUE(RateMyAppManager::Instance()->GetGameObject().GetScene().IsKeptAliveScene());
    EXPECT_TRUE(MobileGameServices::isAuthenticated);
    EXPECT_FALSE(SteamManager::IsSteamLoaded());
    // Counts root objects holding the service: a second load that added another one would give 2
    // here, even though Instance still returned a valid object.
    int services = 0;
    for (const auto& root : engine.Scenes().KeptAliveScene().RootObjects())
        services += root->GetComponent<MobileGameServices>() != nullptr ? 1 : 0;
    EXPECT_EQ(services, 1);
    MobileGameServices::ResetForTests();
}

} // namespace
} // namespace Brindlecove::MainMenu
