// SPDX-License-Identifier: MIT
// Opens a real window on a private Xvfb display and photographs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/window.hpp"
#include "reference_scene.hpp"
#include "tests/engine/render/xvfb_display.hpp"

namespace Brindlecove::Render {
namespace {

const std::filesystem::path kOutputDir = BC_OUTPUT_DIR;

int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(WindowUnderXvfb, ShowsTheSceneAndTheScreenshotSeesIt) {
  Testing::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start (install xvfb)";
  setenv("DISPLAY", xvfb.Name().c_str(), 1);
  {
    Window window({.title = "Brindlecove render test", .width = 960, .height = 540});
    EXPECT_FALSE(window.AvailableResolutions().empty());
    EXPECT_GT(window.DisplayDpi(), 0.0f);
    auto renderer = Renderer::CreateForWindow(window);
    EXPECT_EQ(renderer->OutputSize(), window.DrawableSize());
    // Draw and present a few frames so the window manager-less server has mapped it.
    for (int i = 0; i < 3; ++i) {
      DrawReferenceScene(*renderer, BC_TEST_ART_DIR);
      renderer->Present();
    }
    const Image drawn = renderer->ReadPixels();
    DrawReferenceScene(*renderer, BC_TEST_ART_DIR);
    renderer->Present();

    const auto shot = kOutputDir / "window_screenshot.png";
    std::filesystem::remove(shot);
    ASSERT_EQ(RunCommand("DISPLAY=" + xvfb.Name() + " import -window root '" + shot.string() + "'"), 0);
    const auto image = LoadImageFile(shot);
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->size, (Size{1280, 720}));
    // The window is centred on the screen: its middle pixels are the scene's.
    const int offsetX = (1280 - drawn.size.width) / 2, offsetY = (720 - drawn.size.height) / 2;
    int matching = 0, samples = 0;
    for (int y = 40; y < drawn.size.height; y += 37) {
      for (int x = 40; x < drawn.size.width; x += 41) {
        const auto* a = drawn.Pixel(x, y);
        const auto* b = image->Pixel(x + offsetX, y + offsetY);
        ++samples;
        if (std::abs(a[0] - b[0]) < 24 && std::abs(a[1] - b[1]) < 24 && std::abs(a[2] - b[2]) < 24) ++matching;
      }
    }
    std::cout << "window renderer " << renderer->DriverName() << ": " << matching << "/" << samples
              << " sampled pixels match (screenshot " << shot << ")\n";
    EXPECT_GT(matching, samples * 9 / 10);

    window.SetDisplayMode(DisplayMode::FullscreenWindow);
    EXPECT_EQ(window.GetDisplayMode(), DisplayMode::FullscreenWindow);
    window.SetDisplayMode(DisplayMode::Windowed);
  }
}

// A window reads its frame back in its own pixel order and stretches the
// reduced blur on the GPU: the panel must come out as the offscreen one does,
// warm tint and all (a swapped channel turns it blue).
TEST(WindowUnderXvfb, BlurPanelMatchesTheOffscreenOne) {
  Testing::XvfbDisplay xvfb;
  ASSERT_TRUE(xvfb.Running()) << "Xvfb did not start (install xvfb)";
  setenv("DISPLAY", xvfb.Name().c_str(), 1);
  auto draw = [](Renderer& renderer, RectI panel) {
    renderer.Clear(ColorFromBytes(20, 40, 200));
    renderer.FillRect({0, 0, 240, 270}, ColorFromBytes(230, 60, 20));
    renderer.FillRect({100, 100, 280, 40}, ColorFromBytes(40, 220, 90));
    renderer.DrawBlurPanel(panel, 9, Color{1.0f, 0.8f, 0.2f, 0.35f});
  };
  Window window({.title = "Brindlecove blur test", .width = 480, .height = 270, .resizable = false, .highDpi = false});
  auto renderer = Renderer::CreateForWindow(window);
  auto offscreen = Renderer::CreateOffscreen({480, 270});
  ASSERT_EQ(renderer->OutputSize(), offscreen->OutputSize());
  // The whole frame, then a smaller panel twice: a panel that shrinks and one
  // that stays reuse the blur's buffers and texture.
  for (const RectI panel : {RectI{0, 0, 480, 270}, RectI{40, 30, 397, 210}, RectI{40, 30, 397, 210}}) {
    draw(*offscreen, panel);
    draw(*renderer, panel);
    const ImageDifference diff = CompareImages(renderer->ReadPixels(), offscreen->ReadPixels());
    std::cout << renderer->DriverName() << " panel " << panel.w << "x" << panel.h << ": mean difference "
              << diff.meanAbsolute << ", max " << diff.maxChannel << "\n";
    EXPECT_LT(diff.meanAbsolute, 1.5);
    EXPECT_LT(diff.differingFraction, 0.01);
    // The two stretches round differently by a few levels; a texel from
    // outside the picture shows as 40 and more along the panel's edge.
    EXPECT_LE(diff.maxChannel, 28);
    renderer->Present();
  }
}

}  // namespace
}  // namespace Brindlecove::Render
