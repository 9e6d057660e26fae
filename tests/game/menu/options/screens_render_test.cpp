// SPDX-License-Identifier: MIT
// The three screens drawn by the real renderer at the reference size, into
// PNGs in the test folder: every sprite of ours loads and lands where the
// layout puts it.
#include "game/menu/options/accessibility_screen.hpp"
#include "game/menu/options/controls_screen.hpp"
#include "game/menu/options/screens.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/sound_manager_component.hpp"
#include "engine/core/game_object.hpp"
#include "game/menu/options/display.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/input/input_runtime.hpp"
#include "engine/localization/string_store.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::UI {
namespace {

struct ScreenCase {
    const char* name;
    std::function<void(Core::GameObject&)> build;
    Core::Vec2 probe;         // a world point inside one of our sprites
    Render::Color expected;   // that sprite's fill colour there
};

// A 1920x1080 display in a full-screen window.
class FixedDisplay final : public IDisplay {
public:
    [[nodiscard]] EngineDisplayMode CurrentMode() const override { return EngineDisplayMode::FullScreenWindow; }
    [[nodiscard]] Render::Resolution CurrentResolution() const override { return {1920, 1080, 60}; }
    [[nodiscard]] Render::Size WindowSize() const override { return {1920, 1080}; }
    [[nodiscard]] std::vector<Render::Resolution> Resolutions() const override { return {{1920, 1080, 60}}; }
    void SetScreen(int, int, EngineDisplayMode) override {}
};

// Members are built from top to bottom and destroyed in reverse, after the engine of the base
// class exists and before it goes.
class ScreensRenderTest : public Core::Testing::EngineTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    void SetUp() override
    {
        const auto config = std::filesystem::path(::testing::TempDir()) / "screens_render_config";
        // Settings left by an earlier run would otherwise be found in the same temp folder.
        std::filesystem::remove_all(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        device = Audio::AudioDevice::OpenLoopback();
        Audio::AudioDevice::SetShared(device.get());
        // Created inactive, so that the storage path is set before the component wakes up;
        // activating it is the last step.
        auto& sound = engine.CreateObject("SoundManager", false);
        sound.AddComponent<Audio::SoundManagerComponent>().storage =
            std::filesystem::path(::testing::TempDir()) / "screens_render_sound.cfg";
        sound.SetActive(true);
        // Only the address is handed over. The fixture owns the display and takes it back in
        // TearDown.
        IDisplay::SetCurrent(&display);
    }
    void TearDown() override
    {
        IDisplay::SetCurrent(nullptr);
        // The scene goes while the audio device is still shared, so that closing screens can still
        // reach it.
        engine.Scenes().UnloadScene(engine.Scenes().ActiveScene()->Name());
        // Shortcuts let go of their input actions a frame after they close,
        // while this fixture's input still exists.
        Frame();
        Audio::AudioDevice::SetShared(nullptr);
    }
    std::unique_ptr<Audio::AudioDevice> device;
    FixedDisplay display;
    std::vector<std::string> warnings;
    // Declared after the list it fills: the list exists before the first line arrives and outlives
    // the override.
    Core::PlatformLog::SinkOverride capture{[this](Core::LogChannel c, std::string_view line) {
        if (c != Core::LogChannel::Information)
            warnings.emplace_back(line);
    }};
    Input::InputRuntime input{engine, Input::InputRuntime::Options{false, {}}};
};

TEST_P(ScreensRenderTest, DrawsWithOurArt)
{
    const auto& c = GetParam();
    // The texts are loaded before the builder runs, so that the first frame can already show them.
    L10n::StringStore::Shared().LoadFolder(std::filesystem::path(BC_CONTENT_DIR) / "localization");
    auto renderer = Render::Renderer::CreateOffscreen({1920, 1080});
    Render::ImageStore images(*renderer, BC_CONTENT_DIR);
    Render::FontLibrary fonts;
    Render::RenderSystem render(engine, *renderer, images, fonts, false);

    c.build(engine.CreateObject(c.name));
    // One frame between building and drawing gives new components their first update.
    Frame();
    render.Render();
    const Render::Image shot = renderer->ReadPixels();
    const auto path = std::filesystem::path(::testing::TempDir()) / (std::string(c.name) + ".png");
    ASSERT_TRUE(Render::SavePng(shot, path));
    // Setting the variable to any value, even an empty one, is enough. Three of the five screens
    // are copied over the pictures in the docs.
    if (std::getenv("BC_UPDATE_SCREENSHOTS") != nullptr &&
        (std::string(c.name) == "controls" || std::string(c.name) == "accessibility" || std::string(c.name) == "options")) {
        EXPECT_TRUE(Render::SavePng(shot, std::filesystem::path(BC_SOURCE_DIR) / ("docs/screenshots/options_" + std::string(c.name) + ".png")));
    }
    for (const auto& warning : warnings)
        ADD_FAILURE() << warning;

    // The cast cuts the fraction off, so a probe belongs well inside a flat area, away from edges
    // and text.
    const Core::Vec2 at = render.WorldToScreen(c.probe);
    const std::uint8_t* pixel = shot.Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    // The tolerance of 0.03 is about 7.6 steps of 255: a channel may be off by 7 but not by 8.
    // Alpha is not compared.
    EXPECT_NEAR(pixel[0] / 255.0f, c.expected.r, 0.03f) << path << " at " << at.x << "," << at.y << ": "
                                                         << int(pixel[0]) << " " << int(pixel[1]) << " " << int(pixel[2]);
    EXPECT_NEAR(pixel[1] / 255.0f, c.expected.g, 0.03f);
    EXPECT_NEAR(pixel[2] / 255.0f, c.expected.b, 0.03f);
}

// Colours of the art: the panel's cream (#f4ebdd) and the button amber (#e0a04a).
constexpr Render::Color Cream{0xf4 / 255.0f, 0xeb / 255.0f, 0xdd / 255.0f, 1.0f};
constexpr Render::Color Amber{0xe0 / 255.0f, 0xa0 / 255.0f, 0x4a / 255.0f, 1.0f};

// The name serves as object name, PNG name and test name; the last use allows only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Screens, ScreensRenderTest,
    ::testing::Values(ScreenCase{"options", [](Core::GameObject& p) { BuildOptionsScreen(p); }, {-5.8f, -3.6f}, Cream},
                      ScreenCase{"more_games", [](Core::GameObject& p) { (void)MainMenu::BuildMoreGamesScreen(p); },
                                 {1.9f, 0.3f - 3.65f}, Amber},
                      ScreenCase{"choose_level",
                                 [](Core::GameObject& p) {
                                     MainMenu::BuildChooseLevelModal(p);
                                     p.SetActive(true);
                                 },
                                 // Beside the first level's button: the card ends under the last level offered.
                                 {-3.6f, 2.1f}, Cream},
                      ScreenCase{"controls",
                                 [](Core::GameObject& p) {
                                     // The store is shared by the whole process, so the language
                                     // is fixed before the page reads its texts.
                                     L10n::StringStore::Shared().SetTargetLanguage("English");
                                     BuildControlsPage(p).SetActive(true);
                                 },
                                 {-5.6f, 3.9f}, Cream},
                      ScreenCase{"accessibility",
                                 [](Core::GameObject& p) {
                                     L10n::StringStore::Shared().SetTargetLanguage("English");
                                     BuildAccessibilityPage(p).SetActive(true);
                                 },
                                 {-5.6f, 3.9f}, Cream}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Brindlecove::UI
