// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string_view>

// The colour science the palette tests measure with: sRGB to linear light
// and CIELAB (D65), the colour-vision-deficiency simulation of Machado,
// Oliveira and Fernandes (2009) at severity 1.0, and the CIEDE2000
// difference (Sharma, Wu and Dalal 2005).
namespace Brindlecove::Testing::ColorVision {

// Three channels in [0, 1]: sRGB-encoded or linear, as each operation says.
using Rgb = std::array<double, 3>;

struct Lab {
    double l = 0, a = 0, b = 0;
};

enum class Deficiency { None, Protanopia, Deuteranopia, Tritanopia };
inline constexpr std::array<Deficiency, 3> Deficiencies{Deficiency::Protanopia, Deficiency::Deuteranopia,
                                                        Deficiency::Tritanopia};
[[nodiscard]] std::string_view Name(Deficiency deficiency) noexcept;

[[nodiscard]] double SrgbToLinear(double channel) noexcept;
[[nodiscard]] double LinearToSrgb(double channel) noexcept;
// CIELAB of a linear-light sRGB colour under the D65 white.
[[nodiscard]] Lab LinearToLab(const Rgb& linear) noexcept;
// CIELAB of an sRGB-encoded colour (as pixels hold it).
[[nodiscard]] Lab SrgbToLab(const Rgb& srgb) noexcept;

// The paper's matrix for `deficiency` at severity 1.0 (identity for None), on linear RGB.
[[nodiscard]] const std::array<Rgb, 3>& MachadoMatrix(Deficiency deficiency) noexcept;
// What a viewer with `deficiency` sees of an sRGB-encoded colour, sRGB-encoded
// (the matrix applied in linear light, the result clamped to the gamut).
[[nodiscard]] Rgb Simulate(Deficiency deficiency, const Rgb& srgb) noexcept;

// CIEDE2000 colour difference with kL = kC = kH = 1.
[[nodiscard]] double DeltaE2000(const Lab& first, const Lab& second) noexcept;

} // namespace Brindlecove::Testing::ColorVision
