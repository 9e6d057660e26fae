// SPDX-License-Identifier: MIT
#include "engine/render/text_layout.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/font.hpp"

namespace Brindlecove::Render {

// Breaks coloured runs of text into lines and positions the glyphs in a box, along with the text's
// bounds and the boxes of its links. LayoutText first collects characters into a pending word and
// places it on the current line or a new one; only then are the line widths known, and a second
// pass aligns the lines and emits glyphs and link boxes. LinkAt searches those boxes, whose
// numbers index the copied links. WidestWord measures without laying out and has to add up
// advances the same way.
std::optional<std::string> TextLayout::LinkAt(Vec2 point) const {
  for (const auto& box : linkBoxes) {
    if (box.box.Contains(point)) return links[static_cast<std::size_t>(box.link)];
  }
  return std::nullopt;
}

namespace {

struct Item {
  char32_t c;
  Color color;
  float advance;
  float glyphOffset;
  int link;
};

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t'; }

}  // namespace

TextLayout LayoutText(const RichText& text, Font& font, const TextStyle& style) {
  TextLayout layout;
  layout.links = text.links;
  layout.lineHeight = font.LineHeight() * style.lineSpacing;
  const float px = static_cast<float>(font.PixelSize());
  // A width of 0 means no wrapping, so each limit below is tested only when maxWidth is above 0.
  const float maxWidth = style.wrap ? style.boxWidth : 0.0f;

  std::vector<std::vector<Item>> lines(1);
  std::vector<Item> word;  // not yet placed; breaks can only fall at its ends
  float lineWidth = 0.0f;
  char32_t previous = 0;

  auto widthOf = [](const std::vector<Item>& items) {
    float w = 0;
    for (const auto& it : items) w += it.advance;
    return w;
  };
  // Trailing spaces stay in the line but do not count for alignment; otherwise a space before a
  // break would shift centred or right-aligned text.
  auto trimmedWidth = [&](const std::vector<Item>& items) {
    std::size_t n = items.size();
    while (n > 0 && IsSpace(items[n - 1].c)) --n;
    float w = 0;
    for (std::size_t i = 0; i < n; ++i) w += items[i].advance;
    return w;
  };
  auto newLine = [&] {
    lines.emplace_back();
    lineWidth = 0.0f;
  };
  auto placeWord = [&] {
    if (word.empty()) return;
    const float w = widthOf(word);
    // A word that does not fit moves to the next line as a whole, unless the line is still empty:
    // in a box of 100, a line of 80 cannot take a word of 30.
    if (maxWidth > 0 && lineWidth > 0 && lineWidth + w > maxWidth) newLine();
    for (const Item& it : word) {
      // Splits a word wider than the box between characters. Requiring lineWidth > 0 puts at least
      // one glyph on each line, even in a box narrower than a glyph.
      if (maxWidth > 0 && lineWidth > 0 && lineWidth + it.advance > maxWidth) newLine();
      lines.back().push_back(it);
      lineWidth += it.advance;
    }
    word.clear();
  };

  for (const TextRun& run : text.runs) {
    const Color color = run.color.value_or(style.color);
    for (char32_t c : run.text) {
      if (c == U'\r') continue;
      if (c == U'\n') {
        placeWord();
        newLine();
        previous = 0;
        continue;
      }
      const float own = font.Advance(c);
      Item item{c, color, own, 0.0f, run.link};
      if (run.monoSpace) {
        item.advance = run.monoSpace->Pixels(px);
        // Centres the glyph in its fixed cell: a glyph 6 wide in a cell of 10 is moved by 2. A
        // glyph wider than the cell gets a negative offset.
        item.glyphOffset = (item.advance - own) * 0.5f;
      } else if (previous != 0) {
        // Kerning belongs to the previous glyph's advance.
        if (!word.empty()) word.back().advance += font.Kerning(previous, c);
      }
      // Clearing previous after a fixed-width character keeps kerning from changing the width of
      // its cell.
      previous = run.monoSpace ? 0 : c;
      if (IsSpace(c)) {
        placeWord();
        // Spaces that would overflow end the line instead of starting the next.
        if (maxWidth > 0 && lineWidth + item.advance > maxWidth && lineWidth > 0) {
          newLine();
          continue;
        }
        lines.back().push_back(item);
        lineWidth += item.advance;
      } else {
        word.push_back(item);
      }
    }
  }
  // The last word has no space or line break after it to trigger its placement.
  placeWord();

  layout.lineCount = static_cast<int>(lines.size());
  const float totalHeight = layout.lineHeight * static_cast<float>(lines.size());
  float top = 0.0f;
  // Text taller than the box sticks out equally at both ends: 120 in a box of 100 starts at -10.
  if (style.vertical == VerticalAlign::Middle) top = (style.boxHeight - totalHeight) * 0.5f;
  if (style.vertical == VerticalAlign::Bottom) top = style.boxHeight - totalHeight;

  float minX = 0, maxX = 0;
  bool any = false;
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const auto& line = lines[li];
    const float w = trimmedWidth(line);
    float x = 0.0f;
    if (style.horizontal == HorizontalAlign::Center) x = (style.boxWidth - w) * 0.5f;
    if (style.horizontal == HorizontalAlign::Right) x = style.boxWidth - w;
    const float y = top + layout.lineHeight * static_cast<float>(li);
    // The first line sets the bounds, so that they do not stretch to x = 0 when the text is
    // centred or right-aligned.
    if (!any) { minX = x; maxX = x + w; any = true; }
    minX = std::min(minX, x);
    maxX = std::max(maxX, x + w);
    for (const Item& it : line) {
      layout.glyphs.push_back({it.c, {x, y}, it.advance, it.glyphOffset, it.color, it.link});
      if (it.link >= 0) {
        // A box grows only while link, line and right edge match, so a link wrapped over two lines
        // gets a box on each.
        auto& boxes = layout.linkBoxes;
        // Extend the link's box on this line, or open a new one.
        if (!boxes.empty() && boxes.back().link == it.link && boxes.back().box.y == y &&
            std::abs(boxes.back().box.x + boxes.back().box.w - x) < 0.5f) {
          boxes.back().box.w += it.advance;
        } else {
          boxes.push_back({it.link, {x, y, it.advance, layout.lineHeight}});
        }
      }
      x += it.advance;
    }
  }
  layout.bounds = {minX, top, maxX - minX, totalHeight};
  return layout;
}

// Sums advances until a space or line break and keeps the largest sum; at 10 per character "ab
// cde" gives 30. Text without words gives 0.
float WidestWord(const RichText& text, Font& font) {
  const float px = static_cast<float>(font.PixelSize());
  float widest = 0.0f;
  float word = 0.0f;
  char32_t previous = 0;
  for (const TextRun& run : text.runs) {
    for (char32_t c : run.text) {
      if (c == U'\r') continue;
      if (c == U'\n' || IsSpace(c)) {
        widest = std::max(widest, word);
        word = 0.0f;
        previous = run.monoSpace || c == U'\n' ? 0 : c;
        continue;
      }
      // The same advances as LayoutText: kerning joins the previous glyph of the word.
      if (run.monoSpace) {
        word += run.monoSpace->Pixels(px);
      } else {
        // The word > 0 test leaves out kerning between a space and the first letter, as LayoutText
        // does with its empty pending word.
        if (previous != 0 && word > 0.0f) word += font.Kerning(previous, c);
        word += font.Advance(c);
      }
      previous = run.monoSpace ? 0 : c;
    }
  }
  // The last word may end without a space, so it is compared here.
  return std::max(widest, word);
}

}  // namespace Brindlecove::Render
