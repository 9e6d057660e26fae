// SPDX-License-Identifier: MIT
// The blur panel's picture against a plain full-size blur, what a hidden
// panel draws, and what its buffers hold from frame to frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/panel_blur.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_renderer.hpp"

namespace Brindlecove::Render {
namespace {

// Hard-edged coloured blocks on a dark ground and a black/white edge: the
// kind of backdrop where a blur that is too weak or too blocky shows.
void DrawBusyBackdrop(Renderer& renderer) {
  const Size out = renderer.OutputSize();
  renderer.Clear(ColorFromBytes(30, 28, 40));
  std::uint32_t seed = 2024;
  auto next = [&seed](int limit) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(limit));
  };
  for (int i = 0; i < 120; ++i) {
    const float w = 6.0f + next(60), h = 6.0f + next(60);
    renderer.FillRect({static_cast<float>(next(out.width)), static_cast<float>(next(out.height)), w, h},
                      ColorFromBytes(static_cast<std::uint8_t>(next(256)), static_cast<std::uint8_t>(next(256)),
                                     static_cast<std::uint8_t>(next(256))));
  }
  renderer.FillRect({out.width * 0.5f, 0, 8, static_cast<float>(out.height)}, kWhite);
}

// Three box passes of `radius` each way at full size, ends repeated, in doubles:
// the blur a panel stands for, computed the slow, obvious way.
std::vector<double> FullSizeBlur(const Image& image, RectI region, int radius) {
  const int w = region.w, h = region.h;
  std::vector<double> a(static_cast<std::size_t>(w) * h * 3), b(a.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) a[(y * w + x) * 3 + c] = image.Pixel(region.x + x, region.y + y)[c];
  auto pass = [&](bool horizontal) {
    const int n = horizontal ? w : h, lines = horizontal ? h : w;
    for (int line = 0; line < lines; ++line)
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
          double sum = 0;
          for (int k = -radius; k <= radius; ++k) {
            const int j = std::clamp(i + k, 0, n - 1);
            sum += horizontal ? a[(line * w + j) * 3 + c] : a[(j * w + line) * 3 + c];
          }
          (horizontal ? b[(line * w + i) * 3 + c] : b[(i * w + line) * 3 + c]) = sum / (2 * radius + 1);
        }
    std::swap(a, b);
  };
  for (int p = 0; p < 3; ++p) pass(true);
  for (int p = 0; p < 3; ++p) pass(false);
  return a;
}

struct Difference {
  double mean = 0;
  double worst = 0;
};

Difference Compare(const Image& drawn, RectI region, const std::vector<double>& expected, Color tint) {
  Difference d;
  const double tintBytes[3] = {tint.r * 255.0, tint.g * 255.0, tint.b * 255.0};
  for (int y = 0; y < region.h; ++y)
    for (int x = 0; x < region.w; ++x)
      for (int c = 0; c < 3; ++c) {
        const double want = expected[(y * region.w + x) * 3 + c] * (1 - tint.a) + tintBytes[c] * tint.a;
        const double diff = std::abs(drawn.Pixel(region.x + x, region.y + y)[c] - want);
        d.mean += diff;
        d.worst = std::max(d.worst, diff);
      }
  d.mean /= static_cast<double>(region.w) * region.h * 3;
  return d;
}

struct BlurCase {
  int radius;
  Color tint;
  // Off the output's own edges, so the panel's edges are its own.
  RectI region{30, 20, 400, 220};
};

class BlurPanelPicture : public ::testing::TestWithParam<BlurCase> {};

// The reduced blur is a shortcut, not a different look: every pixel of the
// panel stays close to the full-size blur, tinted as the menus tint it.
TEST_P(BlurPanelPicture, MatchesTheFullSizeBlur) {
  const auto [radius, tint, region] = GetParam();
  auto renderer = Renderer::CreateOffscreen({480, 270});
  DrawBusyBackdrop(*renderer);
  const Image before = renderer->ReadPixels();
  renderer->DrawBlurPanel(region, radius, tint);
  const Image after = renderer->ReadPixels();
  const Difference d = Compare(after, region, FullSizeBlur(before, region, radius), tint);
  std::cout << "radius " << radius << " (reduced " << Detail::PanelBlur::FactorFor(radius) << "x), tint alpha "
            << tint.a << ": mean difference " << d.mean << ", worst " << d.worst << "\n";
  EXPECT_LT(d.mean, 1.5);
  // Only a little of the blur's spread rests on its surroundings: compared
  // with the unblurred backdrop, the panel moved a long way.
  const Difference unblurred = Compare(after, region, FullSizeBlur(before, region, 0), tint);
  EXPECT_GT(unblurred.mean, 4 * d.mean);
  // Outside the panel nothing changed.
  for (int x = 0; x < 480; x += 7) {
    EXPECT_EQ(after.Pixel(x, region.y - 1)[0], before.Pixel(x, region.y - 1)[0]) << x;
    EXPECT_EQ(after.Pixel(x, region.y + region.h)[2], before.Pixel(x, region.y + region.h)[2]) << x;
  }
}

INSTANTIATE_TEST_SUITE_P(Radii, BlurPanelPicture,
                         ::testing::Values(BlurCase{2, kClear}, BlurCase{4, kClear}, BlurCase{7, kClear},
                                           BlurCase{7, Color{0.12f, 0.1f, 0.16f, 0.45f}}, BlurCase{12, kClear},
                                           BlurCase{24, Color{0.9f, 0.2f, 0.1f, 0.3f}},
                                           // Sides that are no multiple of the reduction: part-filled edge cells.
                                           BlurCase{4, kClear, {31, 21, 397, 219}},
                                           BlurCase{9, Color{0.2f, 0.5f, 0.9f, 0.2f}, {17, 9, 441, 250}}),
                         [](const ::testing::TestParamInfo<BlurCase>& info) {
                           return "Radius" + std::to_string(info.param.radius) + (info.param.tint.a > 0 ? "Tinted" : "") +
                                  (info.param.region.w % 4 != 0 ? "OddSize" : "");
                         });

// The menu's panel, hidden by a clear colour, must leave the backdrop sharp;
// a radius of 0 lays the tint alone.
TEST(BlurPanelComponent, ClearPanelDrawsNothingAndZeroRadiusOnlyTints) {
  Core::ManualClock clock;
  Core::Engine engine(clock);
  auto renderer = Renderer::CreateOffscreen({320, 180});
  ImageStore images(*renderer, ".");
  FontLibrary fonts;
  RenderSystem system(engine, *renderer, images, fonts, false);
  engine.CreateObject("camera").AddComponent<CameraComponent>().backgroundColor = kBlack;
  auto& half = engine.CreateObject("white half").AddComponent<ShapeRenderer>();
  half.GetTransform().SetPosition({4.8f, 0});
  half.size = {9.6f, 10.8f};
  auto& panel = engine.CreateObject("panel").AddComponent<BlurPanel>();
  panel.size = {19.2f, 10.8f};
  panel.blurRadius = 0.5f;
  panel.sortingOrder = 1;

  panel.SetEnabled(false);
  system.Render();
  const Image sharp = renderer->ReadPixels();

  panel.SetEnabled(true);
  panel.SetColor(WithAlpha(kBlack, 0.0f));
  system.Render();
  EXPECT_EQ(renderer->ReadPixels().rgba, sharp.rgba);

  panel.SetColor(Color{0, 0, 1, 0.5f});
  system.Render();
  const Image blurred = renderer->ReadPixels();
  const std::uint8_t* nearEdge = blurred.Pixel(158, 90);
  EXPECT_GT(nearEdge[0], 20) << "the edge at x = 160 spreads left";

  panel.blurRadius = 0;
  system.Render();
  const Image tinted = renderer->ReadPixels();
  for (const auto& [x, white] : {std::pair{100, false}, std::pair{158, false}, std::pair{162, true}, std::pair{250, true}}) {
    const std::uint8_t* p = tinted.Pixel(x, 90);
    const int base = white ? 255 : 0;
    EXPECT_NEAR(p[0], base / 2, 1) << x;
    EXPECT_NEAR(p[2], (base + 255) / 2, 1) << x;
  }
}

// The render pass clips to the camera's viewport: a panel wider than the clip
// blurs and tints only inside it, and blurs nothing in from the bars.
TEST(BlurPanelClip, StaysInsideTheClip) {
  auto renderer = Renderer::CreateOffscreen({300, 200});
  renderer->Clear(kWhite);
  const RectI inside{40, 0, 220, 200};
  renderer->SetClip(inside);
  renderer->FillRect({40, 0, 220, 200}, kBlack);
  renderer->DrawBlurPanel({0, 0, 300, 200}, 10, Color{1, 0, 0, 0.5f});
  renderer->SetClip(std::nullopt);
  const Image out = renderer->ReadPixels();
  for (int y = 0; y < 200; y += 13) {
    EXPECT_EQ(out.Pixel(20, y)[1], 255) << "left bar, row " << y;
    EXPECT_EQ(out.Pixel(280, y)[1], 255) << "right bar, row " << y;
    // Just inside the clip the black stays black under the red tint: no white from the bars.
    const std::uint8_t* edge = out.Pixel(41, y);
    EXPECT_NEAR(edge[0], 128, 2) << y;
    EXPECT_LE(edge[1], 1) << y;
  }
}

// A steady panel allocates nothing per frame, and its buffers are sized by
// the reduced picture, not the panel.
TEST(PanelBlurBuffers, StaySmallAndStayPut) {
  Detail::PanelBlur blur;
  const Size panel{1920, 1080};
  const int radius = 12;
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(panel.width) * 64 * 4, 90);
  auto frame = [&] {
    const Size small = blur.Begin(panel, radius);
    for (int y = 0; y < panel.height; y += 64)
      blur.AddRows(rows.data(), panel.width * 4, y, std::min(64, panel.height - y));
    const auto picture = blur.Finish({0, 0, 0, 255}, 0.0f, 3);
    EXPECT_EQ(picture.size(), static_cast<std::size_t>(small.width) * small.height * 4);
    EXPECT_EQ(picture[0], 90);
    EXPECT_EQ(picture[3], 255);
    return blur.BufferBytes();
  };
  const std::size_t first = frame();
  EXPECT_EQ(frame(), first);
  const int f = Detail::PanelBlur::FactorFor(radius);
  const std::size_t reducedPixels = static_cast<std::size_t>(panel.width / f + 1) * (panel.height / f + 1);
  // 16 bytes a reduced pixel for the floats, 4 for the bytes, plus two lines.
  EXPECT_LE(first, reducedPixels * 20 + static_cast<std::size_t>(panel.width) * 32 + 4096);
  EXPECT_LT(first, static_cast<std::size_t>(panel.width) * panel.height * 4 / 2) << "under half a full frame";
}

}  // namespace
}  // namespace Brindlecove::Render
