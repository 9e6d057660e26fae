// SPDX-License-Identifier: MIT
#include "engine/render/text_renderer.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/font.hpp"
#include "engine/render/text_painter.hpp"

namespace Brindlecove::Render {

void TextRenderer::SetText(std::string markup) {
  if (markup == _markup && !_dirty) return;
  _markup = std::move(markup);
  _parsed = ParseRichText(_markup);
  _dirty = true;
}

Vec2 TextRenderer::BoxTopLeft() const noexcept {
  const Core::Transform& t = GetTransform();
  const Vec2 scale = t.LossyScale();
  const Vec2 local{-pivot.x * boxSize.x * scale.x, (1.0f - pivot.y) * boxSize.y * scale.y};
  return t.Position() + Rotate(local, t.Rotation() * kDegToRad);
}

std::optional<std::string> TextRenderer::LinkAt(Vec2 world) const {
  if (_layoutScale <= 0.0f || _layout.linkBoxes.empty()) return std::nullopt;
  const Core::Transform& t = GetTransform();
  // Into the box's frame: undo rotation, then flip y (layout y points down).
  const Vec2 local = Rotate(world - BoxTopLeft(), -t.Rotation() * kDegToRad);
  return _layout.LinkAt({local.x * _layoutScale, -local.y * _layoutScale});
}

void TextRenderer::Draw(RenderFrame& frame) {
  if (_markup.empty() || fontSize <= 0.0f) return;
  const Core::Transform& t = GetTransform();
  const Vec2 scale = t.LossyScale();
  const float ppu = frame.camera.PixelsPerUnit(frame.output);
  const int pixels = static_cast<int>(std::lround(fontSize * std::fabs(scale.y) * ppu));
  if (pixels < 1) return;
  Font& font = fontFile.empty() ? frame.fonts.Get(pixels) : frame.fonts.Get(fontFile, pixels);
  // Layout pixels are output pixels, so a world distance maps to layout by the camera's scale.
  const float layoutScale = ppu;
  TextStyle style;
  style.color = kWhite;
  style.horizontal = horizontalAlignment;
  style.vertical = verticalAlignment;
  style.boxWidth = boxSize.x * std::fabs(scale.x) * layoutScale;
  style.boxHeight = boxSize.y * std::fabs(scale.y) * layoutScale;
  style.wrap = wordWrap;
  style.lineSpacing = lineSpacing;
  const bool styleChanged = style.horizontal != _lastStyle.horizontal || style.vertical != _lastStyle.vertical ||
                            style.boxWidth != _lastStyle.boxWidth || style.boxHeight != _lastStyle.boxHeight ||
                            style.wrap != _lastStyle.wrap || style.lineSpacing != _lastStyle.lineSpacing;
  if (_dirty || styleChanged || pixels != _layoutPixels) {
    _layout = LayoutText(_parsed, font, style);
    _layoutPixels = pixels;
    _lastStyle = style;
    _dirty = false;
  }
  _layoutScale = layoutScale;
  TextPlacement placement;
  placement.origin = frame.camera.WorldToScreen(BoxTopLeft(), frame.output);
  placement.rotation = -t.Rotation() * kDegToRad;
  placement.tint = GetColor();
  frame.text.Draw(_layout, font, placement);
}

}  // namespace Brindlecove::Render
