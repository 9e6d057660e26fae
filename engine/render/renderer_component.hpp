// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color.hpp"
#include "engine/render/geometry.hpp"

namespace Brindlecove::Render {

class FontLibrary;
class ImageStore;
class Renderer;
class SpriteMask;
class TextPainter;
struct SpritePose;

// What a renderer component draws with, for one frame.
struct RenderFrame {
  Renderer& renderer;
  ImageStore& images;
  FontLibrary& fonts;
  TextPainter& text;
  const OrthoCamera& camera;
  Size output;
};

enum class MaskInteraction { None, VisibleInsideMask };

// Base of every component the render pass draws. Lower sortingLayer, then
// lower sortingOrder, draw first (further back); ties keep tree order.
class RendererComponent : public Core::Component {
 public:
  int sortingLayer = 0;
  int sortingOrder = 0;
  // VisibleInsideMask draws only inside `mask`, or inside the nearest
  // SpriteMask on this object or its parents when `mask` is empty.
  MaskInteraction maskInteraction = MaskInteraction::None;
  Core::Handle<SpriteMask> mask;

  [[nodiscard]] Color GetColor() const noexcept { return _color; }
  void SetColor(Color color) noexcept { _color = color; }
  [[nodiscard]] float GetAlpha() const noexcept { return _color.a; }
  void SetAlpha(float alpha) noexcept { _color.a = alpha; }

  // Draws this component's content for the frame (called by the render pass).
  virtual void Draw(RenderFrame& frame) = 0;
  // The mask this renderer is clipped by this frame, or nullptr.
  [[nodiscard]] SpriteMask* ResolveMask() const noexcept;

 protected:
  // The owner's world pose with this component's pivot and flips.
  [[nodiscard]] SpritePose WorldPose(Vec2 pivot, bool flipX, bool flipY) const noexcept;

 private:
  Color _color = kWhite;
};

}  // namespace Brindlecove::Render
