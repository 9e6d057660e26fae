// SPDX-License-Identifier: MIT
// The screen-effect volume drawn offscreen: nothing at weight 0, the tint and
// the rim in proportion to the weight, the hud above it untouched, and a fade
// that follows game time.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/screen_effect.hpp"
#include "engine/render/shape_renderer.hpp"

namespace Brindlecove::Render {
namespace {

class ScreenEffect : public testing::Test {
 protected:
  void SetUp() override {
    engine.CreateObject("camera").AddComponent<CameraComponent>().backgroundColor = ColorFromBytes(200, 200, 200);
    // A white badge at the top left on the layer above the volume (a hud).
    auto& hud = engine.CreateObject("hud").AddComponent<ShapeRenderer>();
    hud.GetTransform().SetPosition({-9.0f, 4.8f});
    hud.size = {1.0f, 1.0f};
    hud.sortingLayer = 10;
    volume = &engine.CreateObject("volume").AddComponent<ScreenEffectVolume>();
    volume->tint = Color{0, 0, 0.5f, 0.5f};
    volume->vignette = Color{0, 0, 0, 1};
    volume->vignetteInner = 0.5f;
  }
  Image Frame() {
    system.Render();
    return renderer->ReadPixels();
  }
  void Play(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
      clock.Advance(0.05);
      engine.Tick();
    }
  }

  Core::ManualClock clock;
  Core::Engine engine{clock};
  std::unique_ptr<Renderer> renderer = Renderer::CreateOffscreen({320, 180});
  ImageStore images{*renderer, "."};
  FontLibrary fonts;
  RenderSystem system{engine, *renderer, images, fonts, false};
  ScreenEffectVolume* volume = nullptr;
};

TEST_F(ScreenEffect, WeightZeroDrawsNothing) {
  volume->SetEnabled(false);
  const Image plain = Frame();
  volume->SetEnabled(true);
  volume->SetWeight(0.0f);
  EXPECT_EQ(Frame().rgba, plain.rgba);
}

TEST_F(ScreenEffect, TintAndRimFollowTheWeight) {
  for (const float weight : {1.0f, 0.5f}) {
    SCOPED_TRACE(weight);
    volume->SetWeight(weight);
    const Image frame = Frame();
    // Source-over of the tint (blue 0.5, alpha 0.5 × weight) on the grey 200.
    const float a = 0.5f * weight;
    const float centreRed = 200 * (1 - a), centreBlue = 200 * (1 - a) + 0.5f * 255 * a;
    const std::uint8_t* centre = frame.Pixel(160, 90);
    EXPECT_NEAR(centre[0], centreRed, 2);
    EXPECT_NEAR(centre[2], centreBlue, 2);
    // Inside the clear middle the rim adds nothing; towards the edge it darkens.
    EXPECT_NEAR(frame.Pixel(100, 90)[0], centre[0], 2);
    const std::uint8_t* edge = frame.Pixel(1, 90);
    EXPECT_LT(edge[0], centre[0] * (1.0f - 0.9f * weight) + 3) << "the rim's full colour at the edge";
    EXPECT_LT(frame.Pixel(20, 90)[0], frame.Pixel(60, 90)[0]) << "darker towards the edge";
    // The hud on the layer above is drawn after the volume: still white.
    const std::uint8_t* hud = frame.Pixel(10, 10);
    EXPECT_EQ(hud[0], 255);
    EXPECT_EQ(hud[1], 255);
  }
}

TEST_F(ScreenEffect, FadeFollowsGameTimeAndSettingStopsIt) {
  volume->FadeTo(1.0f, 2.0f);
  Play(1.0);
  EXPECT_NEAR(volume->Weight(), 0.5f, 0.03f);
  EXPECT_TRUE(volume->IsFading());
  Play(1.5);
  EXPECT_FLOAT_EQ(volume->Weight(), 1.0f);
  EXPECT_FALSE(volume->IsFading());
  volume->FadeTo(0.0f, 1.0f);
  Play(0.5);
  volume->SetWeight(0.8f);
  Play(1.0);
  EXPECT_FLOAT_EQ(volume->Weight(), 0.8f) << "a set weight ends the fade";
  volume->SetWeight(7.0f);
  EXPECT_FLOAT_EQ(volume->Weight(), 1.0f);
}

}  // namespace
}  // namespace Brindlecove::Render
