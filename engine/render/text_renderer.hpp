// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/render/rich_text.hpp"
#include "engine/render/renderer_component.hpp"
#include "engine/render/text_layout.hpp"

namespace Brindlecove::Render {

class Font;
class FontLibrary;

// Rich text in the world at its object's transform. The text box (world
// units) hangs on the object by `pivot`; fontSize is the em height in world
// units. Layout happens at the output's pixel size, so text stays sharp.
class TextRenderer : public RendererComponent {
 public:
  float fontSize = 0.5f;
  std::filesystem::path fontFile;  // empty: the bundled face
  HorizontalAlign horizontalAlignment = HorizontalAlign::Left;
  VerticalAlign verticalAlignment = VerticalAlign::Top;
  Vec2 boxSize{0.0f, 0.0f};        // width 0: one line per '\n', no wrapping
  Vec2 pivot{0.5f, 0.5f};
  bool wordWrap = true;
  float lineSpacing = 1.0f;
  // A word wider than the box shrinks the whole text, down to this share of
  // fontSize, so that it fits on one line; only a word too wide even then
  // breaks between characters. 1: never shrink.
  float smallestFitScale = 0.6f;

  void SetText(std::string markup);
  [[nodiscard]] const std::string& GetText() const noexcept { return _markup; }
  [[nodiscard]] const RichText& Parsed() const noexcept { return _parsed; }
  // The id of the <link> under a world point, from the last drawn layout.
  [[nodiscard]] std::optional<std::string> LinkAt(Vec2 world) const;
  // The share of fontSize last drawn at (below 1 when a word was shrunk to fit).
  [[nodiscard]] float FittedScale() const noexcept { return _fitDesired > 0.0f ? _fitted / _fitDesired : 1.0f; }
  // The layout last drawn (empty before the first draw).
  [[nodiscard]] const TextLayout& Layout() const noexcept { return _layout; }

  void Draw(RenderFrame& frame) override;

 private:
  // World position of the box's top-left corner.
  [[nodiscard]] Vec2 BoxTopLeft() const noexcept;
  // The pixel size to draw at so that the widest word fits `boxPixels`.
  [[nodiscard]] float FitWords(float desired, float boxPixels, FontLibrary& fonts);
  std::string _markup;
  RichText _parsed;
  TextLayout _layout;
  int _layoutPixels = 0;
  float _layoutScale = 0.0f;  // layout pixels per world unit, as last drawn
  bool _dirty = true;
  TextStyle _lastStyle;
  // FitWords' last answer and what it was asked.
  float _fitDesired = 0.0f;
  float _fitBox = 0.0f;
  float _fitted = 0.0f;
  bool _fitDirty = true;
};

}  // namespace Brindlecove::Render
