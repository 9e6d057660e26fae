// SPDX-License-Identifier: MIT
// The drawable components: sprites, shapes, lines, masks, overlays, camera.
#include "engine/render/camera_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_mask.hpp"
#include "engine/render/sprite_renderer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tessellate.hpp"
#include "engine/render/world_draw.hpp"

namespace Brindlecove::Render {

// RenderSystem::Render calls this to group neighbours that share a mask. A mask set on the
// renderer itself wins; the search through the parents runs only when none is set. A found mask
// that is inactive or disabled gives null, and Render then draws the renderer unmasked instead of
// hiding it.
SpriteMask* RendererComponent::ResolveMask() const noexcept {
  if (maskInteraction != MaskInteraction::VisibleInsideMask) return nullptr;
  SpriteMask* found = mask.Get();
  if (!found) found = GetComponentInParent<SpriteMask>();
  return found && found->IsActiveAndEnabled() ? found : nullptr;
}

SpritePose RendererComponent::WorldPose(Vec2 pivot, bool flipX, bool flipY) const noexcept {
  const Core::Transform& t = GetTransform();
  return {t.Position(), t.Rotation(), t.LossyScale(), pivot, flipX, flipY, _color};
}

// Only stores the key: the image store arrives with the frame, so the lookup waits for the next
// Draw. Until then `_sprite` is the empty one, and DrawSize without a `size` override measures
// that. An empty key counts as resolved, so it is never looked up.
void SpriteRenderer::SetSprite(std::string key) {
  _key = std::move(key);
  _sprite = {};
  _resolved = _key.empty();
}

void SpriteRenderer::SetSprite(Sprite sprite) {
  _sprite = std::move(sprite);
  _key.clear();
  _resolved = true;
}

Vec2 SpriteRenderer::DrawSize() const noexcept {
  if (size) return *size;
  return _sprite.WorldSize();
}

std::array<Vec2, 4> SpriteRenderer::WorldCorners() const noexcept {
  return SpriteCorners(DrawSize(), WorldPose(pivot, flipX, flipY));
}

// A point exactly on an edge has side 0 and counts as inside. Looking for mixed signs instead of
// one fixed sign gives the same answer when a flip or a negative scale reverses the corners'
// winding. The size check is needed because a quad shrunk to a point gives 0 for all four edges
// and would otherwise contain everything.
bool SpriteRenderer::ContainsPoint(Vec2 world) const noexcept {
  const auto c = WorldCorners();
  // Inside a convex quad: on the same side of all four edges.
  bool positive = false, negative = false;
  for (int i = 0; i < 4; ++i) {
    const float side = Cross(c[(i + 1) % 4] - c[i], world - c[i]);
    positive |= side > 0;
    negative |= side < 0;
  }
  return !(positive && negative) && (DrawSize().x > 0 && DrawSize().y > 0);
}

void SpriteRenderer::Draw(RenderFrame& frame) {
  if (!_resolved) {
    // Looked up once per key; an empty result is kept too, so a missing image is not asked for
    // again until SetSprite is called.
    _sprite = frame.images.Get(_key);
    _resolved = true;
  }
  if (!_sprite) return;
  const Vec2 natural = _sprite.WorldSize();
  SpritePose pose = WorldPose(pivot, flipX, flipY);
  if (size && natural.x > 0 && natural.y > 0) {
    // The `size` override is folded into the scale: a sprite 2 units wide with size 3 and scale 2
    // gets scale 2 * 3 / 2 = 3, so it ends up 6 wide, which is size times the original scale.
    pose.scale = {pose.scale.x * size->x / natural.x, pose.scale.y * size->y / natural.y};
  }
  DrawSprite(frame.renderer, frame.camera, _sprite, pose);
}

std::vector<Vec2> ShapeOutline(ShapeKind kind, Vec2 size, Vec2 pivot, const std::vector<Vec2>& points, int segments) {
  // Moves the shape so that its pivot lands on the local origin: size (4, 2) with pivot (0, 0)
  // gives offset (2, 1), and the rectangle runs from (0, 0) to (4, 2).
  const Vec2 offset{(0.5f - pivot.x) * size.x, (0.5f - pivot.y) * size.y};
  switch (kind) {
    case ShapeKind::Rectangle: {
      const Vec2 h = size * 0.5f;
      return {offset + Vec2{-h.x, -h.y}, offset + Vec2{h.x, -h.y}, offset + Vec2{h.x, h.y}, offset + Vec2{-h.x, h.y}};
    }
    case ShapeKind::Ellipse:
      return EllipsePoints(offset, size * 0.5f, segments);
    case ShapeKind::Polygon:
      // Polygon points are taken as they are; size and pivot do not apply to them.
      return points;
  }
  return {};
}

std::vector<Vec2> ShapeRenderer::WorldOutline() const {
  // A centred pivot and no flips, because ShapeOutline has already applied the shape's own pivot.
  const SpritePose pose = WorldPose({0.5f, 0.5f}, false, false);
  std::vector<Vec2> outline = ShapeOutline(shape, size, pivot, points, segments);
  for (Vec2& p : outline) p = PoseToWorld(pose, p);
  return outline;
}

void ShapeRenderer::Draw(RenderFrame& frame) {
  const std::vector<Vec2> outline = WorldOutline();
  if (filled && GetColor().a > 0.0f) FillWorldPolygon(frame.renderer, frame.camera, outline, GetColor());
  if (outlineWidth > 0.0f && outlineColor.a > 0.0f) {
    DrawWorldPolyline(frame.renderer, frame.camera, outline, outlineWidth, outlineColor, outlineColor, true);
  }
}

void LineRenderer::Draw(RenderFrame& frame) {
  if (points.size() < 2) return;
  const Color tint = GetColor();
  if (useWorldSpace) {
    DrawWorldPolyline(frame.renderer, frame.camera, points, width, startColor * tint, endColor * tint, loop);
    return;
  }
  const SpritePose pose = WorldPose({0.5f, 0.5f}, false, false);
  std::vector<Vec2> world;
  world.reserve(points.size());
  for (const Vec2& p : points) world.push_back(PoseToWorld(pose, p));
  DrawWorldPolyline(frame.renderer, frame.camera, world, width, startColor * tint, endColor * tint, loop);
}

void SpriteMask::DrawCoverage(RenderFrame& frame) {
  const Core::Transform& t = GetTransform();
  const SpritePose pose{t.Position(), t.Rotation(), t.LossyScale(), pivot, false, false, kWhite};
  if (HasSprite()) {
    if (!_resolved) {
      _sprite = frame.images.Get(_key);
      _resolved = true;
    }
    // With nothing drawn the mask's bounds stay empty, so EndMask shows none of the masked
    // content.
    if (!_sprite) return;
    SpritePose sized = pose;
    const Vec2 natural = _sprite.WorldSize();
    if (natural.x > 0 && natural.y > 0) sized.scale = {pose.scale.x * size.x / natural.x, pose.scale.y * size.y / natural.y};
    DrawSprite(frame.renderer, frame.camera, _sprite, sized);
    return;
  }
  std::vector<Vec2> outline = ShapeOutline(shape, size, pivot, points, 64);
  for (Vec2& p : outline) p = PoseToWorld(pose, p);
  FillWorldPolygon(frame.renderer, frame.camera, outline, kWhite);
}

OrthoCamera CameraComponent::View() const noexcept {
  OrthoCamera camera;
  camera.position = GetTransform().Position();
  camera.orthographicSize = orthographicSize;
  return camera;
}

void FadeOverlay::Draw(RenderFrame& frame) { frame.renderer.DrawFade(GetColor()); }

void BlurPanel::Draw(RenderFrame& frame) {
  // A clear panel is a hidden one (menus fade the blur in and out by its
  // alpha): it would otherwise blur a backdrop meant to be sharp, at a
  // frame's cost.
  if (GetAlpha() <= 0.0f) return;
  const SpritePose pose = WorldPose({0.5f, 0.5f}, false, false);
  // Only position and scale shape the panel: it stays an axis-aligned box even when the transform
  // is rotated.
  const Vec2 half{size.x * pose.scale.x * 0.5f, size.y * pose.scale.y * 0.5f};
  const Vec2 topLeft = frame.camera.WorldToScreen(pose.position + Vec2{-half.x, half.y}, frame.output);
  const Vec2 bottomRight = frame.camera.WorldToScreen(pose.position + Vec2{half.x, -half.y}, frame.output);
  // `blurRadius` is in world units: 0.1 at 75 pixels per unit is 7.5, cut to 7 pixels.
  const float ppu = frame.camera.PixelsPerUnit(frame.output);
  frame.renderer.DrawBlurPanel({static_cast<int>(topLeft.x), static_cast<int>(topLeft.y),
                                static_cast<int>(bottomRight.x - topLeft.x), static_cast<int>(bottomRight.y - topLeft.y)},
                               static_cast<int>(blurRadius * ppu), GetColor());
}

}  // namespace Brindlecove::Render
