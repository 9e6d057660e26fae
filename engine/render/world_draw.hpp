// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <span>

#include "engine/render/color.hpp"
#include "engine/render/geometry.hpp"

namespace Brindlecove::Render {

class OrthoCamera;
class Renderer;
struct Sprite;

// A sprite's placement in the world (y up, rotation in degrees counter-clockwise).
struct SpritePose {
  Vec2 position;
  float rotation = 0.0f;
  Vec2 scale{1.0f, 1.0f};
  Vec2 pivot{0.5f, 0.5f};  // (0,0) bottom-left, (1,1) top-right of the image
  bool flipX = false;
  bool flipY = false;
  Color color = kWhite;
};

// World-space corners of a sprite of `size` world units: top-left, top-right, bottom-right, bottom-left.
[[nodiscard]] std::array<Vec2, 4> SpriteCorners(Vec2 size, const SpritePose& pose) noexcept;
// Object-local point -> world for a pose (rotation, then scale, then position).
[[nodiscard]] Vec2 PoseToWorld(const SpritePose& pose, Vec2 local) noexcept;

void DrawSprite(Renderer& renderer, const OrthoCamera& camera, const Sprite& sprite, const SpritePose& pose);
void FillWorldPolygon(Renderer& renderer, const OrthoCamera& camera, std::span<const Vec2> world, Color color);
// `width` in world units.
void DrawWorldPolyline(Renderer& renderer, const OrthoCamera& camera, std::span<const Vec2> world, float width,
                       Color start, Color end, bool closed);

}  // namespace Brindlecove::Render
