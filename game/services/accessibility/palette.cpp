// SPDX-License-Identifier: MIT
#include "game/services/accessibility/palette.hpp"

#include <cstdint>

namespace Brindlecove::Accessibility {

namespace {

constexpr Core::Color Bytes(std::uint8_t r, std::uint8_t g, std::uint8_t b) noexcept
{
    return Core::Color{static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, 1.0f};
}

// Lightness carries most of the separation, since every deficiency keeps it:
// the empty pipe is darkest, mixed water next, then B and A. The lights keep
// the same pair everywhere: bright green over a darker red passes all three
// deficiencies by 23 or more, and the tick, cross and arrow go with them.
constexpr Core::Color Pipe = Bytes(26, 28, 33);
constexpr Core::Color Good = Bytes(100, 230, 100);
constexpr Core::Color Wrong = Bytes(200, 30, 30);
constexpr Core::Color Unlit = Bytes(51, 51, 56);

// Worst pair of the water (A, B, mix, empty), simulated: the default set
// 25.9 for each deficiency; each other set 31 or more for its own one.
constexpr std::array<ColorCues, 4> Cues{{
    {Bytes(64, 153, 255), Bytes(255, 115, 38), Bytes(116, 38, 156), Pipe, Good, Wrong, Unlit},
    {Bytes(191, 229, 255), Bytes(244, 195, 0), Bytes(138, 0, 255), Pipe, Good, Wrong, Unlit},
    {Bytes(191, 229, 255), Bytes(250, 93, 53), Bytes(146, 0, 255), Pipe, Good, Wrong, Unlit},
    {Bytes(159, 229, 255), Bytes(255, 11, 0), Bytes(152, 85, 255), Pipe, Good, Wrong, Unlit},
}};

constexpr std::array<std::string_view, 4> Keys{"default", "protanopia", "deuteranopia", "tritanopia"};

} // namespace

const ColorCues& CuesOf(ColorPalette palette) noexcept { return Cues[static_cast<std::size_t>(palette)]; }

std::string_view PaletteKey(ColorPalette palette) noexcept { return Keys[static_cast<std::size_t>(palette)]; }

std::optional<ColorPalette> PaletteFromKey(std::string_view key) noexcept
{
    for (const ColorPalette palette : ColorPalettes)
        if (PaletteKey(palette) == key) return palette;
    return std::nullopt;
}

} // namespace Brindlecove::Accessibility
