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

  void SetText(std::string markup);
  [[nodiscard]] const std::string& GetText() const noexcept { return _markup; }
  [[nodiscard]] const RichText& Parsed() const noexcept { return _parsed; }
  // The id of the <link> under a world point, from the last drawn layout.
  [[nodiscard]] std::optional<std::string> LinkAt(Vec2 world) const;
  // The layout last drawn (empty before the first draw).
  [[nodiscard]] const TextLayout& Layout() const noexcept { return _layout; }

  void Draw(RenderFrame& frame) override;

 private:
  // World position of the box's top-left corner.
  [[nodiscard]] Vec2 BoxTopLeft() const noexcept;
  std::string _markup;
  RichText _parsed;
  TextLayout _layout;
  int _layoutPixels = 0;
  float _layoutScale = 0.0f;  // layout pixels per world unit, as last drawn
  bool _dirty = true;
  TextStyle _lastStyle;
};

}  // namespace Brindlecove::Render
