// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/math.hpp"

namespace Brindlecove::Render {

// Straight (not premultiplied) RGBA with components in [0, 1], so tweens and
// fades interpolate in the same space designers pick colours in. The engine's
// own colour type, so components hand theirs over as they are.
using Color = Core::Color;

inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};

[[nodiscard]] constexpr Color ColorFromBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                             std::uint8_t a = 255) noexcept {
  return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
[[nodiscard]] constexpr Color WithAlpha(Color c, float alpha) noexcept { return Color{c.r, c.g, c.b, alpha}; }
// Channel as a byte, clamped and rounded.
[[nodiscard]] std::uint8_t ToByte(float channel) noexcept;

// Component-wise linear interpolation; t is not clamped.
[[nodiscard]] Color Lerp(const Color& from, const Color& to, float t) noexcept;
// Component-wise product (tinting).
[[nodiscard]] Color operator*(const Color& lhs, const Color& rhs) noexcept;

// "#RRGGBB" or "#RRGGBBAA" (also without '#'); nullopt for anything else.
[[nodiscard]] std::optional<Color> ParseHexColor(std::string_view text) noexcept;
// The named colours of the rich-text markup ("red", "green", "white", ...), case-insensitive.
[[nodiscard]] std::optional<Color> ParseColorName(std::string_view name) noexcept;
// Either form.
[[nodiscard]] std::optional<Color> ParseColor(std::string_view text) noexcept;

}  // namespace Brindlecove::Render
