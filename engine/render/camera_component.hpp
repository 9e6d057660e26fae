// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color.hpp"
#include "engine/render/renderer_component.hpp"

namespace Brindlecove::Render {

// The scene's view: an orthographic camera at its object's position. The
// render pass uses the enabled camera with the highest depth.
class CameraComponent : public Core::Component {
 public:
  float orthographicSize = 5.4f;
  Color backgroundColor = ColorFromBytes(25, 25, 30);
  int depth = 0;

  // The camera as positioned this frame.
  [[nodiscard]] OrthoCamera View() const noexcept;
};

// Covers the whole output in its colour (alpha is the fade amount).
class FadeOverlay : public RendererComponent {
 public:
  FadeOverlay() { SetColor(kClear); }
  void Draw(RenderFrame& frame) override;
};

// A translucent panel that blurs what lies behind it: a world rectangle
// centred on its object, tinted by its colour. A colour with alpha 0 hides
// the panel, blur and all; a blurRadius of 0 lays the tint alone.
class BlurPanel : public RendererComponent {
 public:
  Vec2 size{4.0f, 2.0f};
  float blurRadius = 0.25f;  // world units
  BlurPanel() { SetColor(Color{1, 1, 1, 0.2f}); }
  void Draw(RenderFrame& frame) override;
};

}  // namespace Brindlecove::Render
