// SPDX-License-Identifier: MIT
#include "engine/render/render_system.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/renderer_component.hpp"
#include "engine/render/sprite_mask.hpp"
#include "engine/render/text_painter.hpp"

namespace Brindlecove::Render {

RenderSystem::RenderSystem(Core::Engine& engine, Renderer& renderer, ImageStore& images, FontLibrary& fonts,
                           bool drawOnRenderHook)
    : _engine(engine), _renderer(renderer), _images(images), _fonts(fonts),
      _text(std::make_unique<TextPainter>(renderer)) {
  // The handler holds `this`, which is why the object must not be copied; with the hook off, the
  // owner calls Render itself.
  if (drawOnRenderHook) _onRender = engine.OnRender().Subscribe([this] { Render(); });
}

// Defined here because TextPainter is only declared in the header, and unique_ptr needs the full
// type to delete it.
RenderSystem::~RenderSystem() = default;

Vec2 RenderSystem::ScreenToWorld(Vec2 screen) const noexcept {
  return _camera.ScreenToWorld(screen, _renderer.OutputSize());
}

Vec2 RenderSystem::WorldToScreen(Vec2 world) const noexcept {
  return _camera.WorldToScreen(world, _renderer.OutputSize());
}

void RenderSystem::Render() {
  std::vector<Core::Scene*> scenes = _engine.Scenes().LoadedScenes();
  // Added last, so on equal sorting keys kept-alive objects are drawn over those of the loaded
  // scenes.
  scenes.push_back(&_engine.Scenes().KeptAliveScene());

  CameraComponent* main = nullptr;
  _order.clear();
  for (Core::Scene* scene : scenes) {
    for (const auto& root : scene->RootObjects()) {
      for (CameraComponent* camera : root->GetComponentsInChildren<CameraComponent>()) {
        // The greatest depth wins; on a tie the camera found first stays, as the comparison is
        // strict.
        if (camera->IsActiveAndEnabled() && (!main || camera->depth > main->depth)) main = camera;
      }
      for (RendererComponent* r : root->GetComponentsInChildren<RendererComponent>()) {
        if (r->IsActiveAndEnabled()) _order.push_back(r);
      }
    }
  }
  // The layer decides before the order: layer 0 with order 5 is drawn before layer 1 with order
  // -1. The sort must be stable, or renderers with equal keys could swap places between frames and
  // flicker.
  std::stable_sort(_order.begin(), _order.end(), [](const RendererComponent* a, const RendererComponent* b) {
    if (a->sortingLayer != b->sortingLayer) return a->sortingLayer < b->sortingLayer;
    return a->sortingOrder < b->sortingOrder;
  });

  _camera = main ? main->View() : OrthoCamera{};
  const Size output = _renderer.OutputSize();
  RenderFrame frame{_renderer, _images, _fonts, *_text, _camera, output};

  const RectI vp = _camera.Viewport(output);
  const Color background = main ? main->backgroundColor : ColorFromBytes(25, 25, 30);
  if (vp == RectI{0, 0, output.width, output.height}) {
    // A 16:9 output has no bars: one pass over the frame instead of two.
    _renderer.Clear(background);
    _renderer.SetClip(vp);
  } else {
    _renderer.Clear(letterboxColor);
    _renderer.SetClip(vp);
    _renderer.FillRect({static_cast<float>(vp.x), static_cast<float>(vp.y), static_cast<float>(vp.w),
                        static_cast<float>(vp.h)},
                       background);
  }

  // Neighbours in drawing order under the same mask share one mask layer.
  std::size_t i = 0;
  while (i < _order.size()) {
    // Masks are resolved per renderer, and only unbroken runs are grouped. Two renderers under one
    // mask with an unmasked one between them take two mask passes, since merging them would change
    // the drawing order.
    SpriteMask* mask = _order[i]->ResolveMask();
    if (!mask) {
      _order[i++]->Draw(frame);
      continue;
    }
    _renderer.BeginMaskedContent();
    while (i < _order.size() && _order[i]->ResolveMask() == mask) _order[i++]->Draw(frame);
    _renderer.BeginMaskShape();
    mask->DrawCoverage(frame);
    _renderer.EndMask();
  }
  // Lifts the camera's clip, so that whatever is drawn after this frame's pass can reach the whole
  // output.
  _renderer.SetClip(std::nullopt);
  if (present) _renderer.Present();
}

}  // namespace Brindlecove::Render
