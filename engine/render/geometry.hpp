// SPDX-License-Identifier: MIT
#pragma once

#include <cmath>

#include "engine/core/math.hpp"

namespace Brindlecove::Render {

// The engine's own 2D vector, so transforms feed the renderer without conversion.
using Vec2 = Core::Vec2;

// Supplies the small vector, size and rectangle types and the angle constants that rendering code
// computes with, all plain values without shared state.
[[nodiscard]] constexpr float Dot(Vec2 a, Vec2 b) noexcept { return a.x * b.x + a.y * b.y; }
// Positive when b lies counter-clockwise from a with y up: (1, 0) and (0, 1) give 1.
[[nodiscard]] constexpr float Cross(Vec2 a, Vec2 b) noexcept { return a.x * b.y - a.y * b.x; }
// Counter-clockwise rotation by `radians` (y up).
[[nodiscard]] inline Vec2 Rotate(Vec2 v, float radians) noexcept {
  const float c = std::cos(radians);
  const float s = std::sin(radians);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

struct Size {
  int width = 0;
  int height = 0;
  [[nodiscard]] constexpr bool operator==(const Size&) const = default;
};

struct RectI {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
  [[nodiscard]] constexpr bool operator==(const RectI&) const = default;
};

struct RectF {
  float x = 0.0f;
  float y = 0.0f;
  float w = 0.0f;
  float h = 0.0f;
  // The far edges are excluded, so rectangles that touch do not both claim a point on their common
  // edge, and one of zero width or height contains nothing.
  [[nodiscard]] constexpr bool Contains(Vec2 p) const noexcept {
    return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h;
  }
};

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;

}  // namespace Brindlecove::Render
