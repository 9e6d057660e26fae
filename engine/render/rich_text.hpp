// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/color.hpp"

namespace Brindlecove::Render {

// Fixed advance of <mspace=...>: in em (of the font size) or in pixels.
struct MonoSpace {
  float value = 0.0f;
  bool inEm = true;
  [[nodiscard]] float Pixels(float fontPixels) const noexcept { return inEm ? value * fontPixels : value; }
  [[nodiscard]] bool operator==(const MonoSpace&) const = default;
};

// A stretch of text with one set of attributes.
struct TextRun {
  std::u32string text;
  std::optional<Color> color;       // nullopt: the element's own colour
  std::optional<MonoSpace> monoSpace;
  int link = -1;                    // index into RichText::links, or -1
};

struct RichText {
  std::vector<TextRun> runs;
  std::vector<std::string> links;   // ids in order of first appearance

  // The text without markup, as UTF-8.
  [[nodiscard]] std::string PlainText() const;
};

// Parses the markup subset <color=#RRGGBB[AA]>/<color=name>, <mspace=N[em]>
// and <link=id> (quotes around values allowed), each closed by its </tag>.
// Tags nest; a close with no open tag, an unknown tag or a bad value stays
// as literal text, so a stray '<' in a translation never drops characters.
// Invalid UTF-8 bytes become U+FFFD.
[[nodiscard]] RichText ParseRichText(std::string_view markup);

[[nodiscard]] std::u32string DecodeUtf8(std::string_view text);
[[nodiscard]] std::string EncodeUtf8(std::u32string_view text);

}  // namespace Brindlecove::Render
