// SPDX-License-Identifier: MIT
#include "engine/render/screen_effect.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/render/renderer.hpp"

namespace Brindlecove::Render {

namespace {
// Keeps a weight from 0 to 1, set at once or moved linearly over time, and draws a full-output
// tint and an edge gradient scaled by it. FadeTo stores a target and a rate, Update advances the
// weight, and Draw reads it. A rate of zero means no fade is running, and non-finite weights count
// as 0.
float Clamp01(float v) noexcept { return std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 1.0f); }
}  // namespace

void ScreenEffectVolume::SetWeight(float weight) noexcept {
  _weight = Clamp01(weight);
  _fadeRate = 0.0f;
}

void ScreenEffectVolume::FadeTo(float target, float seconds) noexcept {
  target = Clamp01(target);
  // The negated test also catches NaN; SetWeight then jumps to the target and cancels a running
  // fade.
  if (!(seconds > 0.0f) || target == _weight) {
    SetWeight(target);
    return;
  }
  _fadeTarget = target;
  _fadeRate = std::fabs(target - _weight) / seconds;
}

void ScreenEffectVolume::Update(float deltaTime) {
  if (_fadeRate <= 0.0f) return;
  const float step = _fadeRate * deltaTime;
  // Landing exactly on the target prevents overshoot and ends the fade.
  if (std::fabs(_fadeTarget - _weight) <= step) {
    SetWeight(_fadeTarget);
    return;
  }
  _weight += _fadeTarget > _weight ? step : -step;
}

void ScreenEffectVolume::Draw(RenderFrame& frame) {
  if (_weight <= 0.0f) return;
  if (tint.a > 0.0f) frame.renderer.DrawFade(WithAlpha(tint, tint.a * _weight));
  if (vignette.a <= 0.0f) return;
  // Four trapezoids between the output's edge (the rim's colour) and an inner
  // rectangle (clear): the vertex colours make the gradient.
  const float w = static_cast<float>(frame.output.width), h = static_cast<float>(frame.output.height);
  const float inner = std::clamp(vignetteInner, 0.0f, 1.0f);
  // With inner 0.5 and a width of 800, ix is 200, so the clear area spans 200 to 600.
  const float ix = w * 0.5f * (1.0f - inner), iy = h * 0.5f * (1.0f - inner);
  const Color rim = WithAlpha(vignette, vignette.a * _weight);
  const Color clear = WithAlpha(vignette, 0.0f);
  const std::array<Vec2, 4> outer{Vec2{0, 0}, Vec2{w, 0}, Vec2{w, h}, Vec2{0, h}};
  const std::array<Vec2, 4> in{Vec2{ix, iy}, Vec2{w - ix, iy}, Vec2{w - ix, h - iy}, Vec2{ix, h - iy}};
  Mesh mesh;
  for (int i = 0; i < 4; ++i) mesh.vertices.push_back({outer[static_cast<std::size_t>(i)], rim, {}});
  for (int i = 0; i < 4; ++i) mesh.vertices.push_back({in[static_cast<std::size_t>(i)], clear, {}});
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    // Outer corners are 0 to 3, inner ones 4 to 7; side 3 wraps round to triangles 3,0,4 and
    // 3,4,7.
    mesh.indices.insert(mesh.indices.end(), {i, j, 4 + j, i, 4 + j, 4 + i});
  }
  frame.renderer.DrawMesh(nullptr, mesh);
}

}  // namespace Brindlecove::Render
