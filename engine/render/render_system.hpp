// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color.hpp"

namespace Brindlecove::Core {
class Engine;
}

namespace Brindlecove::Render {

class CameraComponent;
class FontLibrary;
class ImageStore;
class Renderer;
class RendererComponent;
class TextPainter;

// The render pass: on the engine's render hook it draws every active
// renderer of the loaded scenes (kept-alive objects included) through the
// main camera, sorted back to front, masks applied, and presents.
class RenderSystem {
 public:
  // Subscribes to engine.OnRender() unless `drawOnRenderHook` is false (then call Render()).
  RenderSystem(Core::Engine& engine, Renderer& renderer, ImageStore& images, FontLibrary& fonts,
               bool drawOnRenderHook = true);
  ~RenderSystem();
  RenderSystem(const RenderSystem&) = delete;
  RenderSystem& operator=(const RenderSystem&) = delete;

  // Draws one frame now.
  void Render();
  // The camera the last frame used (a default one when no CameraComponent is active).
  [[nodiscard]] const OrthoCamera& Camera() const noexcept { return _camera; }
  [[nodiscard]] Vec2 ScreenToWorld(Vec2 screen) const noexcept;
  [[nodiscard]] Vec2 WorldToScreen(Vec2 world) const noexcept;
  // Renderers of the last frame in drawing order (the topmost last), for hit testing.
  [[nodiscard]] const std::vector<RendererComponent*>& DrawOrder() const noexcept { return _order; }
  [[nodiscard]] Renderer& GetRenderer() noexcept { return _renderer; }
  [[nodiscard]] ImageStore& Images() noexcept { return _images; }
  [[nodiscard]] FontLibrary& Fonts() noexcept { return _fonts; }
  // Colour outside the 16:9 frame.
  Color letterboxColor = kBlack;
  bool present = true;

 private:
  Core::Engine& _engine;
  Renderer& _renderer;
  ImageStore& _images;
  FontLibrary& _fonts;
  std::unique_ptr<TextPainter> _text;
  OrthoCamera _camera;
  std::vector<RendererComponent*> _order;
  Core::Subscription _onRender;
};

}  // namespace Brindlecove::Render
