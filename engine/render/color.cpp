// SPDX-License-Identifier: MIT
#include "engine/render/color.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

namespace Brindlecove::Render {

std::uint8_t ToByte(float channel) noexcept {
  const float clamped = std::clamp(channel, 0.0f, 1.0f);
  return static_cast<std::uint8_t>(std::lround(clamped * 255.0f));
}

Color Lerp(const Color& from, const Color& to, float t) noexcept {
  return Color{from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Color operator*(const Color& lhs, const Color& rhs) noexcept {
  return Color{lhs.r * rhs.r, lhs.g * rhs.g, lhs.b * rhs.b, lhs.a * rhs.a};
}

namespace {

// The -1 for a character that is no hex digit lets ParseHexColor reject the whole text.
int HexDigit(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

struct NamedColor {
  std::string_view name;
  Color color;
};

// The names rich text in the game uses, with the values of common markup
// dialects so pasted strings keep their look.
constexpr std::array kNamedColors{
    NamedColor{"black", ColorFromBytes(0, 0, 0)},
    NamedColor{"blue", ColorFromBytes(0, 0, 255)},
    NamedColor{"green", ColorFromBytes(0, 128, 0)},
    NamedColor{"orange", ColorFromBytes(255, 128, 0)},
    NamedColor{"purple", ColorFromBytes(160, 32, 240)},
    NamedColor{"red", ColorFromBytes(255, 0, 0)},
    NamedColor{"white", ColorFromBytes(255, 255, 255)},
    NamedColor{"yellow", ColorFromBytes(255, 255, 0)},
    NamedColor{"cyan", ColorFromBytes(0, 255, 255)},
    NamedColor{"magenta", ColorFromBytes(255, 0, 255)},
    NamedColor{"grey", ColorFromBytes(128, 128, 128)},
    NamedColor{"gray", ColorFromBytes(128, 128, 128)},
    NamedColor{"lightblue", ColorFromBytes(173, 216, 230)},
};

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  // The sizes must match first, since std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts keep bytes above 127 from reaching tolower as negative values, which it
           // does not accept.
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<Color> ParseHexColor(std::string_view text) noexcept {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 8) return std::nullopt;
  // Alpha starts at 255, so six digits give an opaque colour and eight overwrite it.
  std::array<std::uint8_t, 4> bytes{0, 0, 0, 255};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "#FF8000" gives 15 * 16 + 15 = 255, then 8 * 16 + 0 = 128, then 0; i / 2 turns offsets 0, 2,
    // 4 into slots 0, 1, 2.
    bytes[i / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return ColorFromBytes(bytes[0], bytes[1], bytes[2], bytes[3]);
}

std::optional<Color> ParseColorName(std::string_view name) noexcept {
  for (const auto& entry : kNamedColors) {
    if (EqualsIgnoreCase(entry.name, name)) return entry.color;
  }
  return std::nullopt;
}

std::optional<Color> ParseColor(std::string_view text) noexcept {
  // Text with a '#' is not tried as a name, even when its digits are bad.
  if (!text.empty() && text.front() == '#') return ParseHexColor(text);
  if (auto named = ParseColorName(text)) return named;
  return std::nullopt;
}

}  // namespace Brindlecove::Render
