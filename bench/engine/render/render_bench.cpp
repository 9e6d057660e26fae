// SPDX-License-Identifier: MIT
// One frame of a busy 1920x1080 scene: 300 sprites, 30 texts, 5 lines,
// engine update plus render, in software offscreen and through a window's
// hardware renderer on Xvfb (started here when DISPLAY is unset); each also
// under a full-screen blur panel, as a menu over a room; and that blur alone.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/color.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/render/window.hpp"
#include "tests/engine/render/xvfb_display.hpp"

namespace Brindlecove::Render {
namespace {

// Turns and bobs its object, so every frame has fresh transforms to draw.
class Drift final : public Core::Component {
 public:
  float phase = 0.0f;
  bool spin = false;

 protected:
  void Update(float dt) override {
    phase += dt;
    auto& t = GetTransform();
    if (spin) t.SetLocalRotation(t.LocalRotation() + 45.0f * dt);
    t.SetLocalPosition(t.LocalPosition() + Vec2{0.0f, 0.2f * std::sin(phase * 3.0f) * dt});
  }
};

void BuildBusyScene(Core::Engine& engine, bool blurred) {
  engine.CreateObject("camera").AddComponent<CameraComponent>();
  const char* keys[] = {"crate", "badge", "stripes"};
  // A fixed pseudo-random layout (LCG), the same every run.
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 300; ++i) {
    auto& o = engine.CreateObject("sprite" + std::to_string(i));
    o.GetTransform().SetPosition({-9.2f + 18.4f * next(), -5.0f + 10.0f * next()});
    // 50-130 px props (the 128 px crate and badge, the 200 px stripes at 0.4-1.0):
    // together they cover the frame about twice over.
    const float s = 0.4f + 0.6f * next();
    o.GetTransform().SetLocalScale({s, s});
    auto& sprite = o.AddComponent<SpriteRenderer>();
    sprite.SetSprite(keys[i % 3]);
    sprite.sortingOrder = i % 7;
    // A tenth are mid-fade, as a few props are in a real room at any moment.
    sprite.SetColor(Color{1, 1, 1, i % 10 == 0 ? 0.6f + 0.4f * next() : 1.0f});
    auto& drift = o.AddComponent<Drift>();
    drift.phase = next() * 6.0f;
    drift.spin = i % 3 == 0;  // a third rotate: the slower textured-triangle path
  }
  for (int i = 0; i < 30; ++i) {
    auto& o = engine.CreateObject("text" + std::to_string(i));
    o.GetTransform().SetPosition({-7.0f + 14.0f * next(), -4.5f + 9.0f * next()});
    auto& text = o.AddComponent<TextRenderer>();
    text.fontSize = 0.25f + 0.15f * static_cast<float>(i % 3);
    text.SetText("Clue <color=#F6E05E>" + std::to_string(i) + "</color>: <mspace=0.7em>4815</mspace> <link=l" +
                 std::to_string(i) + ">look here</link>");
    text.sortingOrder = 10;
    o.AddComponent<Drift>().phase = next();
  }
  for (int i = 0; i < 5; ++i) {
    auto& o = engine.CreateObject("line" + std::to_string(i));
    auto& line = o.AddComponent<LineRenderer>();
    for (int k = 0; k < 20; ++k) line.points.push_back({-9.0f + 0.9f * k, -4.0f + 2.0f * i + 0.5f * std::sin(k * 0.8f)});
    line.width = 0.06f;
    line.startColor = ColorFromBytes(99, 179, 237);
    line.endColor = ColorFromBytes(246, 224, 94);
    line.sortingOrder = 9;
  }
  if (blurred) {
    // A menu over the room: the whole frame blurred (0.12 units, 12 px at
    // 1080p) under a dark tint, as the menus show it.
    auto& panel = engine.CreateObject("blur").AddComponent<BlurPanel>();
    panel.size = {19.2f, 10.8f};
    panel.blurRadius = 0.12f;
    panel.SetColor(Color{0.1f, 0.1f, 0.14f, 0.45f});
    panel.sortingOrder = 20;
  }
}

// state.range(0) is 1 for the frame under a full-screen blur panel.
void RunFrames(benchmark::State& state, Renderer& renderer) {
  Core::ManualClock clock;
  Core::Engine engine(clock);
  ImageStore images(renderer, BC_TEST_ART_DIR);
  FontLibrary fonts;
  RenderSystem system(engine, renderer, images, fonts);
  BuildBusyScene(engine, state.range(0) != 0);
  for (int i = 0; i < 3; ++i) {  // warm caches: images, glyph atlases, layouts
    clock.Advance(1.0 / 60);
    engine.Tick();
  }
  for (auto _ : state) {
    clock.Advance(1.0 / 60);
    engine.Tick();
  }
  state.counters["sprites"] = 300;
  state.counters["texts"] = 30;
  state.counters["lines"] = 5;
  state.SetLabel(renderer.DriverName());
}

void BM_FrameSoftwareOffscreen(benchmark::State& state) {
  auto renderer = Renderer::CreateOffscreen({1920, 1080});
  RunFrames(state, *renderer);
}
BENCHMARK(BM_FrameSoftwareOffscreen)->ArgName("blur")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FrameHardwareWindow(benchmark::State& state) {
  std::optional<Testing::XvfbDisplay> xvfb;
  if (!std::getenv("DISPLAY")) {
    xvfb.emplace("1920x1080x24");
    if (!xvfb->Running()) {
      state.SkipWithError("no DISPLAY and Xvfb did not start");
      return;
    }
    setenv("DISPLAY", xvfb->Name().c_str(), 1);
  }
  {
    Window window({.title = "bench", .width = 1920, .height = 1080, .resizable = false});
    auto renderer = Renderer::CreateForWindow(window);
    RunFrames(state, *renderer);
  }
  if (xvfb) unsetenv("DISPLAY");
}
BENCHMARK(BM_FrameHardwareWindow)->ArgName("blur")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The menus' blur alone over a drawn frame: 0.12 units, 7 px at 1280x720
// (the window's default size) and 12 px at 1080p. Args: width, height.
void RunBlur(benchmark::State& state, Renderer& renderer) {
  const Size out = renderer.OutputSize();
  // As a BlurPanel of 0.12 units works it out.
  const int radius = static_cast<int>(0.12f * (static_cast<float>(out.height) / (2.0f * 5.4f)));
  for (auto _ : state) {
    renderer.Clear(ColorFromBytes(40, 36, 52));
    renderer.FillRect({out.width * 0.25f, out.height * 0.25f, out.width * 0.5f, out.height * 0.5f},
                      ColorFromBytes(220, 180, 90));
    renderer.DrawBlurPanel({0, 0, out.width, out.height}, radius, Color{0.1f, 0.1f, 0.14f, 0.45f});
    renderer.Present();
  }
  state.counters["radius_px"] = radius;
  state.SetLabel(renderer.DriverName());
}

void BM_BlurPanelOffscreen(benchmark::State& state) {
  auto renderer = Renderer::CreateOffscreen({static_cast<int>(state.range(0)), static_cast<int>(state.range(1))});
  RunBlur(state, *renderer);
}
BENCHMARK(BM_BlurPanelOffscreen)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_BlurPanelWindow(benchmark::State& state) {
  std::optional<Testing::XvfbDisplay> xvfb;
  if (!std::getenv("DISPLAY")) {
    xvfb.emplace("1920x1080x24");
    if (!xvfb->Running()) {
      state.SkipWithError("no DISPLAY and Xvfb did not start");
      return;
    }
    setenv("DISPLAY", xvfb->Name().c_str(), 1);
  }
  {
    Window window({.title = "bench", .width = static_cast<int>(state.range(0)),
                   .height = static_cast<int>(state.range(1)), .resizable = false, .highDpi = false});
    auto renderer = Renderer::CreateForWindow(window);
    RunBlur(state, *renderer);
  }
  if (xvfb) unsetenv("DISPLAY");
}
BENCHMARK(BM_BlurPanelWindow)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Brindlecove::Render

BENCHMARK_MAIN();
