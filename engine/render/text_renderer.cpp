// SPDX-License-Identifier: MIT
#include "engine/render/text_renderer.hpp"

#include <algorithm>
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
  _fitDirty = true;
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

namespace {
// Face sizes the text is laid out and rasterised at. Up to 24 px every pixel
// size (small text needs its hinting); above, steps of 2^(1/8) (9 %), so a
// text that grows or shrinks in an effect opens a few faces, not hundreds.
int FacePixels(float desired) {
  if (desired <= 24.0f) return std::max(1, static_cast<int>(std::lround(desired)));
  const float step = std::round(8.0f * std::log2(desired / 24.0f));
  return static_cast<int>(std::lround(24.0f * std::exp2(step / 8.0f)));
}
}  // namespace

float TextRenderer::FitWords(float desired, float boxPixels, FontLibrary& fonts) {
  if (!_fitDirty && _fitDesired == desired && _fitBox == boxPixels) return _fitted;
  _fitDirty = false;
  _fitDesired = desired;
  _fitBox = boxPixels;
  _fitted = desired;
  const int pixels = std::min(FacePixels(desired), 512);
  Font& probe = fontFile.empty() ? fonts.Get(pixels) : fonts.Get(fontFile, pixels);
  const float widest = WidestWord(_parsed, probe) * desired / static_cast<float>(probe.PixelSize());
  if (widest <= boxPixels || widest <= 0.0f) return _fitted;
  // 3 % to spare: hinting at the smaller face rounds some advances up.
  const float share = std::max(std::min(smallestFitScale, 1.0f), 0.97f * boxPixels / widest);
  _fitted = desired * std::min(share, 1.0f);
  return _fitted;
}

void TextRenderer::Draw(RenderFrame& frame) {
  if (_markup.empty() || fontSize <= 0.0f) return;
  const Core::Transform& t = GetTransform();
  const Vec2 scale = t.LossyScale();
  const float ppu = frame.camera.PixelsPerUnit(frame.output);
  float desired = fontSize * std::fabs(scale.y) * ppu;
  if (desired < 0.5f) return;
  if (wordWrap && boxSize.x > 0.0f && smallestFitScale < 1.0f)
    desired = FitWords(desired, boxSize.x * std::fabs(scale.x) * ppu, frame.fonts);
  const int pixels = std::min(FacePixels(desired), 512);
  Font& font = fontFile.empty() ? frame.fonts.Get(pixels) : frame.fonts.Get(fontFile, pixels);
  // Output pixels per layout pixel: the face's size against the size wanted.
  const float drawScale = desired / static_cast<float>(font.PixelSize());
  const float layoutScale = ppu / drawScale;  // layout pixels per world unit
  TextStyle style;
  style.color = kWhite;
  style.horizontal = horizontalAlignment;
  style.vertical = verticalAlignment;
  style.boxWidth = boxSize.x * std::fabs(scale.x) * layoutScale;
  style.boxHeight = boxSize.y * std::fabs(scale.y) * layoutScale;
  style.wrap = wordWrap;
  style.lineSpacing = lineSpacing;
  const bool styleChanged = style.horizontal != _lastStyle.horizontal || style.vertical != _lastStyle.vertical ||
                            std::fabs(style.boxWidth - _lastStyle.boxWidth) > 0.01f ||
                            std::fabs(style.boxHeight - _lastStyle.boxHeight) > 0.01f ||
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
  placement.scale = drawScale;
  placement.tint = GetColor();
  frame.text.Draw(_layout, font, placement);
}

}  // namespace Brindlecove::Render
