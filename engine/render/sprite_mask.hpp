// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/renderer_component.hpp"
#include "engine/render/shape_renderer.hpp"

namespace Brindlecove::Render {

// The area renderers with VisibleInsideMask are clipped to: an image's
// opaque pixels, or a shape, at the mask object's transform. Draws nothing itself.
class SpriteMask : public Core::Component {
 public:
  ShapeKind shape = ShapeKind::Rectangle;  // when no sprite is set
  Vec2 size{1.0f, 1.0f};
  Vec2 pivot{0.5f, 0.5f};
  std::vector<Vec2> points;

  void SetSprite(std::string key) { _key = std::move(key); _sprite = {}; _resolved = false; }
  void SetSprite(Sprite sprite) { _sprite = std::move(sprite); _key.clear(); _resolved = true; }
  [[nodiscard]] bool HasSprite() const noexcept { return !_key.empty() || _sprite; }

  // Draws the mask's coverage in white (used between BeginMaskShape and EndMask).
  void DrawCoverage(RenderFrame& frame);

 private:
  std::string _key;
  Sprite _sprite;
  bool _resolved = true;
};

}  // namespace Brindlecove::Render
