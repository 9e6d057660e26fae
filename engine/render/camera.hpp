// SPDX-License-Identifier: MIT
#pragma once

#include "engine/render/geometry.hpp"

namespace Brindlecove::Render {

// Orthographic 2D camera. World y points up; screen y points down with the
// origin at the output's top-left pixel. The 1920x1080 reference frame is
// scaled uniformly into the output and letterboxed (bars on the long side),
// so a layout made for the reference shows the same at any window size.
class OrthoCamera {
 public:
  static constexpr Vec2 kReferenceResolution{1920.0f, 1080.0f};

  Vec2 position{};
  // Half the visible height in world units (5.4 shows 10.8 units, i.e. 100
  // reference pixels per unit).
  float orthographicSize = 5.4f;

  // The part of an output of `output` pixels that shows the reference frame.
  [[nodiscard]] RectI Viewport(Size output) const noexcept;
  // Output pixels per world unit.
  [[nodiscard]] float PixelsPerUnit(Size output) const noexcept;
  // Output pixels per reference pixel.
  [[nodiscard]] float ReferenceScale(Size output) const noexcept;
  [[nodiscard]] Vec2 WorldToScreen(Vec2 world, Size output) const noexcept;
  [[nodiscard]] Vec2 ScreenToWorld(Vec2 screen, Size output) const noexcept;
  // Reference pixels (origin top-left, y down) to output pixels and back.
  [[nodiscard]] Vec2 ReferenceToScreen(Vec2 reference, Size output) const noexcept;
  [[nodiscard]] Vec2 ScreenToReference(Vec2 screen, Size output) const noexcept;
  // World extent visible at the reference aspect ratio.
  [[nodiscard]] RectF VisibleWorld() const noexcept;
};

}  // namespace Brindlecove::Render
