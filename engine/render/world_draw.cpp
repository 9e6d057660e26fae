// SPDX-License-Identifier: MIT
#include "engine/render/world_draw.hpp"

#include <utility>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/renderer.hpp"

namespace Brindlecove::Render {

// Places world-space sprites, polygons and lines on the output. Sprite corners are worked out
// around the pivot and passed through the pose, which scales first, then rotates, then moves; the
// camera then maps world points to screen points for the renderer.
Vec2 PoseToWorld(const SpritePose& pose, Vec2 local) noexcept {
  const Vec2 scaled{local.x * pose.scale.x, local.y * pose.scale.y};
  return pose.position + Rotate(scaled, pose.rotation * kDegToRad);
}

std::array<Vec2, 4> SpriteCorners(Vec2 size, const SpritePose& pose) noexcept {
  // The pivot becomes the local origin, so the sprite scales and turns about it. A width of 2 with
  // pivot 0.5 spans -1 to 1; with pivot 0 it spans 0 to 2.
  const float x0 = -pose.pivot.x * size.x, x1 = (1.0f - pose.pivot.x) * size.x;
  const float y0 = -pose.pivot.y * size.y, y1 = (1.0f - pose.pivot.y) * size.y;
  return {PoseToWorld(pose, {x0, y1}), PoseToWorld(pose, {x1, y1}), PoseToWorld(pose, {x1, y0}),
          PoseToWorld(pose, {x0, y0})};
}

void DrawSprite(Renderer& renderer, const OrthoCamera& camera, const Sprite& sprite, const SpritePose& pose) {
  if (!sprite || pose.color.a <= 0.0f) return;
  const Size out = renderer.OutputSize();
  auto corners = SpriteCorners(sprite.WorldSize(), pose);
  for (auto& c : corners) c = camera.WorldToScreen(c, out);
  RectF uv = sprite.uv;
  // Mirrors by walking the texture backwards, leaving the corners alone: x 0.25 with w 0.5 becomes
  // x 0.75 with w -0.5.
  if (pose.flipX) { uv.x += uv.w; uv.w = -uv.w; }
  if (pose.flipY) { uv.y += uv.h; uv.h = -uv.h; }
  renderer.DrawQuad(*sprite.texture, corners, uv, pose.color);
}

void FillWorldPolygon(Renderer& renderer, const OrthoCamera& camera, std::span<const Vec2> world, Color color) {
  const Size out = renderer.OutputSize();
  std::vector<Vec2> screen;
  screen.reserve(world.size());
  for (const Vec2& p : world) screen.push_back(camera.WorldToScreen(p, out));
  renderer.FillPolygon(screen, color);
}

void DrawWorldPolyline(Renderer& renderer, const OrthoCamera& camera, std::span<const Vec2> world, float width,
                       Color start, Color end, bool closed) {
  const Size out = renderer.OutputSize();
  std::vector<Vec2> screen;
  screen.reserve(world.size());
  for (const Vec2& p : world) screen.push_back(camera.WorldToScreen(p, out));
  // Points are already in pixels here, so the width is converted too: 0.1 units at 100 pixels per
  // unit is 10.
  renderer.DrawPolyline(screen, width * camera.PixelsPerUnit(out), start, end, closed);
}

}  // namespace Brindlecove::Render
