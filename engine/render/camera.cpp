// SPDX-License-Identifier: MIT
#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

namespace Brindlecove::Render {

// Maps points between world units, 1920x1080 reference pixels and output pixels for an
// orthographic view. Viewport finds the letterboxed rectangle first, and the point conversions
// combine it with PixelsPerUnit or ReferenceScale, so each pair undoes the other while the scale
// is above zero. Nothing is cached, so a change of camera or output size shows in the next call.
RectI OrthoCamera::Viewport(Size output) const noexcept {
  if (output.width <= 0 || output.height <= 0) return {};
  // The smaller ratio lets both sides fit: 1280x1024 gives min(0.667, 0.948), a 1280x720 picture
  // with 152 rows above and below it.
  const float scale = std::min(output.width / kReferenceResolution.x, output.height / kReferenceResolution.y);
  const int w = static_cast<int>(std::lround(kReferenceResolution.x * scale));
  const int h = static_cast<int>(std::lround(kReferenceResolution.y * scale));
  return {(output.width - w) / 2, (output.height - h) / 2, w, h};
}

float OrthoCamera::ReferenceScale(Size output) const noexcept {
  const RectI vp = Viewport(output);
  return vp.h / kReferenceResolution.y;
}

float OrthoCamera::PixelsPerUnit(Size output) const noexcept {
  const RectI vp = Viewport(output);
  return orthographicSize > 0.0f ? vp.h / (2.0f * orthographicSize) : 0.0f;
}

Vec2 OrthoCamera::WorldToScreen(Vec2 world, Size output) const noexcept {
  const RectI vp = Viewport(output);
  const float ppu = PixelsPerUnit(output);
  // The camera's position lands on the viewport's centre; y is subtracted because world up is
  // screen down.
  return {vp.x + vp.w * 0.5f + (world.x - position.x) * ppu, vp.y + vp.h * 0.5f - (world.y - position.y) * ppu};
}

Vec2 OrthoCamera::ScreenToWorld(Vec2 screen, Size output) const noexcept {
  const RectI vp = Viewport(output);
  const float ppu = PixelsPerUnit(output);
  // An empty output or an orthographicSize of zero leaves no scale to divide by.
  if (ppu <= 0.0f) return position;
  return {position.x + (screen.x - vp.x - vp.w * 0.5f) / ppu, position.y - (screen.y - vp.y - vp.h * 0.5f) / ppu};
}

Vec2 OrthoCamera::ReferenceToScreen(Vec2 reference, Size output) const noexcept {
  const RectI vp = Viewport(output);
  const float s = ReferenceScale(output);
  return {vp.x + reference.x * s, vp.y + reference.y * s};
}

Vec2 OrthoCamera::ScreenToReference(Vec2 screen, Size output) const noexcept {
  const RectI vp = Viewport(output);
  const float s = ReferenceScale(output);
  if (s <= 0.0f) return {};
  return {(screen.x - vp.x) / s, (screen.y - vp.y) / s};
}

RectF OrthoCamera::VisibleWorld() const noexcept {
  const float halfH = orthographicSize;
  const float halfW = halfH * kReferenceResolution.x / kReferenceResolution.y;
  return {position.x - halfW, position.y - halfH, 2 * halfW, 2 * halfH};
}

}  // namespace Brindlecove::Render
