// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/render/color.hpp"
#include "engine/render/geometry.hpp"
#include "engine/render/rich_text.hpp"

namespace Brindlecove::Render {

class Font;

enum class HorizontalAlign { Left, Center, Right };
enum class VerticalAlign { Top, Middle, Bottom };

struct TextStyle {
  Color color = kWhite;
  HorizontalAlign horizontal = HorizontalAlign::Left;
  VerticalAlign vertical = VerticalAlign::Top;
  // Box the text is aligned in, pixels; width 0 disables wrapping and aligns
  // on x = 0 (left edge, centre or right edge); height 0 aligns on y = 0.
  float boxWidth = 0.0f;
  float boxHeight = 0.0f;
  bool wrap = true;
  float lineSpacing = 1.0f;  // multiple of the font's line height
};

struct PlacedGlyph {
  char32_t codepoint = 0;
  Vec2 position;       // pen position: left edge at the line's top (y down)
  float cellWidth = 0;  // advance actually used (monospace cell or the glyph's own)
  float glyphOffset = 0;  // x shift inside the cell (centres glyphs in a monospace cell)
  Color color;
  int link = -1;
};

struct LinkBox {
  int link = -1;
  RectF box;
};

// Positioned glyphs of a rich text, in pixels relative to the box's top-left (y down).
struct TextLayout {
  std::vector<PlacedGlyph> glyphs;
  std::vector<std::string> links;
  std::vector<LinkBox> linkBoxes;  // one per link per line it spans
  RectF bounds;                    // of the laid-out lines
  float lineHeight = 0.0f;
  int lineCount = 0;

  // Id of the link under `point` (same space as the glyphs), if any.
  [[nodiscard]] std::optional<std::string> LinkAt(Vec2 point) const;
};

// Lays out `text` with `font`: greedy word wrap at spaces inside boxWidth
// (a word longer than the box breaks between characters), '\n' breaks.
[[nodiscard]] TextLayout LayoutText(const RichText& text, Font& font, const TextStyle& style);

// Pixel width of the widest word of `text` with `font` (the runs LayoutText
// never breaks at a space or '\n'): a box at least this wide splits no word.
[[nodiscard]] float WidestWord(const RichText& text, Font& font);

}  // namespace Brindlecove::Render
