// SPDX-License-Identifier: MIT
#include "tests/game/services/accessibility/color_vision.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Brindlecove::Testing::ColorVision {

namespace {

// Turns colours into numbers that can be compared. An sRGB colour is decoded to linear light,
// taken through XYZ to Lab, and two Lab values give a CIEDE2000 difference. Simulate sits in front
// of that path: it decodes, applies a deficiency matrix and encodes again, so its result can go
// straight into SrgbToLab. The functions keep no changing state, but callers must know whether a
// colour is encoded or linear, as both share one type. Hues are held in degrees: multiplying by
// this constant converts from radians, dividing converts back.
constexpr double Degrees = 180.0 / std::numbers::pi;

// D65 white of the sRGB primaries (Y = 1).
constexpr double WhiteX = 0.95047, WhiteY = 1.0, WhiteZ = 1.08883;

// The straight piece replaces the cube root near zero, where its slope is unbounded. Both pieces
// give 6/29 at t = delta^3, and t = 0 gives 4/29, which makes the lightness of black 116 * 4/29 -
// 16 = 0.
double LabF(double t) noexcept
{
    constexpr double delta = 6.0 / 29.0;
    return t > delta * delta * delta ? std::cbrt(t) : t / (3 * delta * delta) + 4.0 / 29.0;
}

// Hue angle in degrees, [0, 360).
double Hue(double b, double a) noexcept
{
    // A grey has no hue and counts as 0. The test also catches negative zeros, for which atan2
    // could return pi.
    if (a == 0 && b == 0) return 0;
    const double h = std::atan2(b, a) * Degrees;
    return h < 0 ? h + 360 : h;
}

double Cos(double degrees) noexcept { return std::cos(degrees / Degrees); }

} // namespace

std::string_view Name(Deficiency deficiency) noexcept
{
    switch (deficiency) {
    case Deficiency::Protanopia: return "protanopia";
    case Deficiency::Deuteranopia: return "deuteranopia";
    case Deficiency::Tritanopia: return "tritanopia";
    case Deficiency::None: break;
    }
    return "normal";
}

// Negative input stays on the straight piece, so pow does not get a negative base.
double SrgbToLinear(double c) noexcept { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double LinearToSrgb(double c) noexcept { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

Lab LinearToLab(const Rgb& c) noexcept
{
    // Each row sums to the white point's value for that axis, to within rounding, so white gives
    // ratios of 1 and lands on l = 100 with a and b at 0.
    const double x = 0.4124564 * c[0] + 0.3575761 * c[1] + 0.1804375 * c[2];
    const double y = 0.2126729 * c[0] + 0.7151522 * c[1] + 0.0721750 * c[2];
    const double z = 0.0193339 * c[0] + 0.1191920 * c[1] + 0.9503041 * c[2];
    const double fx = LabF(x / WhiteX), fy = LabF(y / WhiteY), fz = LabF(z / WhiteZ);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

Lab SrgbToLab(const Rgb& c) noexcept { return LinearToLab({SrgbToLinear(c[0]), SrgbToLinear(c[1]), SrgbToLinear(c[2])}); }

const std::array<Rgb, 3>& MachadoMatrix(Deficiency deficiency) noexcept
{
    // Table 1 of the paper, the rows of severity 1.0.
    static constexpr std::array<Rgb, 3> protanopia{{{0.152286, 1.052583, -0.204868},
                                                    {0.114503, 0.786281, 0.099216},
                                                    {-0.003882, -0.048116, 1.051998}}};
    static constexpr std::array<Rgb, 3> deuteranopia{{{0.367322, 0.860646, -0.227968},
                                                      {0.280085, 0.672501, 0.047413},
                                                      {-0.011820, 0.042940, 0.968881}}};
    static constexpr std::array<Rgb, 3> tritanopia{{{1.255528, -0.076749, -0.178779},
                                                    {-0.078411, 0.930809, 0.147602},
                                                    {0.004733, 0.691367, 0.303900}}};
    static constexpr std::array<Rgb, 3> identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    switch (deficiency) {
    case Deficiency::Protanopia: return protanopia;
    case Deficiency::Deuteranopia: return deuteranopia;
    case Deficiency::Tritanopia: return tritanopia;
    case Deficiency::None: break;
    }
    return identity;
}

Rgb Simulate(Deficiency deficiency, const Rgb& srgb) noexcept
{
    const Rgb linear{SrgbToLinear(srgb[0]), SrgbToLinear(srgb[1]), SrgbToLinear(srgb[2])};
    const auto& m = MachadoMatrix(deficiency);
    Rgb out{};
    for (std::size_t row = 0; row < 3; ++row) {
        const double v = m[row][0] * linear[0] + m[row][1] * linear[1] + m[row][2] * linear[2];
        // The matrices have negative entries and entries above one, so a result can leave the
        // gamut: pure red under protanopia gives -0.003882 in blue, which becomes 0.
        out[row] = LinearToSrgb(std::clamp(v, 0.0, 1.0));
    }
    return out;
}

double DeltaE2000(const Lab& first, const Lab& second) noexcept
{
    constexpr double pow25to7 = 6103515625.0; // 25^7
    const double c1 = std::hypot(first.a, first.b), c2 = std::hypot(second.a, second.b);
    const double cMean7 = std::pow((c1 + c2) / 2, 7);
    // Stretches a for weak colours: g is 0.5 at zero chroma and falls towards 0 as chroma grows.
    const double g = 0.5 * (1 - std::sqrt(cMean7 / (cMean7 + pow25to7)));
    const double a1 = (1 + g) * first.a, a2 = (1 + g) * second.a;
    const double cp1 = std::hypot(a1, first.b), cp2 = std::hypot(a2, second.b);
    const double hp1 = Hue(first.b, a1), hp2 = Hue(second.b, a2);

    const double dL = second.l - first.l;
    const double dC = cp2 - cp1;
    double dh = 0;
    if (cp1 * cp2 != 0) {
        dh = hp2 - hp1;
        // Takes the short way round the circle: from 350 to 10 the raw difference is -340, which
        // becomes 20.
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(cp1 * cp2) * std::sin(dh / 2 / Degrees);

    const double lMean = (first.l + second.l) / 2;
    const double cpMean = (cp1 + cp2) / 2;
    // If either colour is grey its hue is 0, so the plain sum is already the other colour's hue
    // and must not be halved.
    double hMean = hp1 + hp2;
    if (cp1 * cp2 != 0) {
        // The mean must lie on the shorter arc: 350 and 20 give (370 - 360) / 2 = 5, while 200 and
        // 10 give (210 + 360) / 2 = 285.
        if (std::fabs(hp1 - hp2) <= 180) hMean = (hp1 + hp2) / 2;
        else if (hp1 + hp2 < 360) hMean = (hp1 + hp2 + 360) / 2;
        else hMean = (hp1 + hp2 - 360) / 2;
    }
    const double t = 1 - 0.17 * Cos(hMean - 30) + 0.24 * Cos(2 * hMean) + 0.32 * Cos(3 * hMean + 6) -
                     0.20 * Cos(4 * hMean - 63);
    const double dTheta = 30 * std::exp(-std::pow((hMean - 275) / 25, 2));
    const double cpMean7 = std::pow(cpMean, 7);
    const double rC = 2 * std::sqrt(cpMean7 / (cpMean7 + pow25to7));
    const double l50 = (lMean - 50) * (lMean - 50);
    const double sL = 1 + 0.015 * l50 / std::sqrt(20 + l50);
    const double sC = 1 + 0.045 * cpMean;
    const double sH = 1 + 0.015 * cpMean * t;
    const double rT = -std::sin(2 * dTheta / Degrees) * rC;
    const double l = dL / sL, c = dC / sC, h = dH / sH;
    // The product c * h keeps its sign when the colours are swapped, so the result is symmetric.
    // rT stays between -2 and 0, so the cross term cannot make the sum negative beyond rounding.
    return std::sqrt(l * l + c * c + h * h + rT * c * h);
}

} // namespace Brindlecove::Testing::ColorVision
