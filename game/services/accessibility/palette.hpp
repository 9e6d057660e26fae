// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/core/math.hpp"

// The colours that mark things in the level (the two waters, their mix, an
// empty pipe, the lights), one set per palette. Every set keeps colour A,
// colour B, mixed water and an empty pipe at least 20 CIEDE2000 apart for
// viewers with protanopia, deuteranopia and tritanopia alike (simulated at
// full severity); each colour-blind set widens the gap for its own
// deficiency. Colour is never the only cue: shapes and symbols go with each.
namespace Brindlecove::Accessibility {

enum class ColorPalette { Default, Protanopia, Deuteranopia, Tritanopia };
inline constexpr std::array<ColorPalette, 4> ColorPalettes{ColorPalette::Default, ColorPalette::Protanopia,
                                                           ColorPalette::Deuteranopia, ColorPalette::Tritanopia};

struct ColorCues {
    Core::Color colorA;  // blue family: the hints call it blue
    Core::Color colorB;  // orange family
    Core::Color mix;     // purple family
    Core::Color empty;   // the bare pipe
    Core::Color good;    // a lit "right" light (with a tick or an arrow)
    Core::Color wrong;   // a lit "wrong" light (with a cross)
    Core::Color unlit;   // a light that is off
};

[[nodiscard]] const ColorCues& CuesOf(ColorPalette palette) noexcept;
// The stored and displayed key: "default", "protanopia", ...
[[nodiscard]] std::string_view PaletteKey(ColorPalette palette) noexcept;
[[nodiscard]] std::optional<ColorPalette> PaletteFromKey(std::string_view key) noexcept;

} // namespace Brindlecove::Accessibility
