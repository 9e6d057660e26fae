// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/render/image_store.hpp"
#include "engine/render/renderer_component.hpp"

namespace Brindlecove::Render {

// Draws an image at its object's transform, tinted by its colour.
class SpriteRenderer : public RendererComponent {
 public:
  Vec2 pivot{0.5f, 0.5f};
  bool flipX = false;
  bool flipY = false;
  // World size to stretch the image to; nullopt keeps the image's own size.
  std::optional<Vec2> size;

  // Image by key from the frame's ImageStore, looked up at the next draw.
  void SetSprite(std::string key);
  // An image already at hand (made in code or shared by several renderers).
  void SetSprite(Sprite sprite);
  [[nodiscard]] const std::string& SpriteKey() const noexcept { return _key; }
  [[nodiscard]] const Sprite& GetSprite() const noexcept { return _sprite; }

  // World corners as last drawn (top-left, top-right, bottom-right, bottom-left).
  [[nodiscard]] std::array<Vec2, 4> WorldCorners() const noexcept;
  // True when `world` falls on the image's rectangle (transparent pixels included).
  [[nodiscard]] bool ContainsPoint(Vec2 world) const noexcept;

  void Draw(RenderFrame& frame) override;

 private:
  [[nodiscard]] Vec2 DrawSize() const noexcept;
  std::string _key;
  Sprite _sprite;
  bool _resolved = true;
};

}  // namespace Brindlecove::Render
