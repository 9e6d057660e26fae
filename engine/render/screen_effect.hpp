// SPDX-License-Identifier: MIT
#pragma once

#include "engine/render/renderer_component.hpp"

namespace Brindlecove::Render {

// A full-screen effect blended in by a weight: a tint over the whole output
// and a vignette that darkens towards the edges. At weight 0 it draws
// nothing; at 1 the tint and the rim have their own alpha. Draws where its
// sortingLayer puts it, so the hud above stays clear.
class ScreenEffectVolume : public RendererComponent {
 public:
  // Laid over the whole output (alpha × weight).
  Color tint{0, 0, 0, 0};
  // The rim's colour at the output's edge (alpha × weight), clear inside
  // `vignetteInner` of each half-size from the centre (0.6: the middle 60 %
  // of the width and height is untouched by the rim).
  Color vignette{0, 0, 0, 0};
  float vignetteInner = 0.6f;

  [[nodiscard]] float Weight() const noexcept { return _weight; }
  // Sets the weight at once (clamped to 0..1) and ends a running fade.
  void SetWeight(float weight) noexcept;
  // Moves the weight to `target` (clamped) over `seconds` of game time; 0 s sets it.
  void FadeTo(float target, float seconds) noexcept;
  [[nodiscard]] bool IsFading() const noexcept { return _fadeRate > 0.0f; }

  void Draw(RenderFrame& frame) override;

 protected:
  void Update(float deltaTime) override;

 private:
  float _weight = 0.0f;
  float _fadeTarget = 0.0f;
  float _fadeRate = 0.0f;  // weight per second, 0 when not fading
};

}  // namespace Brindlecove::Render
