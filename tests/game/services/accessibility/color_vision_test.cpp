// SPDX-License-Identifier: MIT
// The measuring tools of the palette tests, against published values.
#include "tests/game/services/accessibility/color_vision.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Testing::ColorVision {
namespace {

struct SharmaPair {
    Lab first, second;
    double deltaE;
};

// Table 1 of Sharma, Wu and Dalal (2005), "The CIEDE2000 colour-difference
// formula: implementation notes, supplementary test data, and mathematical
// observations": all 34 pairs, which walk every branch of the hue arithmetic.
constexpr SharmaPair SharmaPairs[] = {
    {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
    {{50, 3.1571, -77.2803}, {50, 0, -82.7485}, 2.8615},
    {{50, 2.8361, -74.0200}, {50, 0, -82.7485}, 3.4412},
    {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
    {{50, -1.1848, -84.8006}, {50, 0, -82.7485}, 1.0000},
    {{50, -0.9009, -85.5211}, {50, 0, -82.7485}, 1.0000},
    {{50, 0, 0}, {50, -1, 2}, 2.3669},
    {{50, -1, 2}, {50, 0, 0}, 2.3669},
    {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0009}, 7.1792},
    {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0010}, 7.1792},
    {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0011}, 7.2195},
    {{50, 2.4900, -0.0010}, {50, -2.4900, 0.0012}, 7.2195},
    {{50, -0.0010, 2.4900}, {50, 0.0009, -2.4900}, 4.8045},
    {{50, -0.0010, 2.4900}, {50, 0.0010, -2.4900}, 4.8045},
    {{50, -0.0010, 2.4900}, {50, 0.0011, -2.4900}, 4.7461},
    {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
    {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
    {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
    {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
    {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
    {{50, 2.5, 0}, {50, 3.1736, 0.5854}, 1.0000},
    {{50, 2.5, 0}, {50, 3.2972, 0}, 1.0000},
    {{50, 2.5, 0}, {50, 1.8634, 0.5757}, 1.0000},
    {{50, 2.5, 0}, {50, 3.2592, 0.3350}, 1.0000},
    {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
    {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
    {{61.2901, 3.7196, -5.3901}, {61.4292, 2.2480, -4.9620}, 1.8731},
    {{35.0831, -44.1164, 3.7933}, {35.0232, -40.0716, 1.5901}, 1.8645},
    {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
    {{36.4612, 47.8580, 18.3852}, {36.2715, 50.5065, 21.2231}, 1.4146},
    {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
    {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
    {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
    {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
};

TEST(ColorVisionTest, DeltaE2000MatchesSharmasTableBothWaysRound)
{
    int row = 1;
    for (const auto& pair : SharmaPairs) {
        // The table gives four decimals.
        EXPECT_NEAR(DeltaE2000(pair.first, pair.second), pair.deltaE, 5e-5) << "pair " << row;
        EXPECT_NEAR(DeltaE2000(pair.second, pair.first), pair.deltaE, 5e-5) << "pair " << row << " swapped";
        ++row;
    }
    EXPECT_EQ(DeltaE2000({40, 10, -20}, {40, 10, -20}), 0.0);
}

TEST(ColorVisionTest, SrgbPrimariesLandOnTheirPublishedLab)
{
    struct Case {
        Rgb srgb;
        Lab lab;
    };
    // CIELAB of the sRGB primaries and white under D65, to two decimals.
    const Case cases[] = {{{1, 1, 1}, {100, 0, 0}},
                          {{1, 0, 0}, {53.24, 80.09, 67.20}},
                          {{0, 1, 0}, {87.73, -86.18, 83.18}},
                          {{0, 0, 1}, {32.30, 79.19, -107.86}},
                          {{0, 0, 0}, {0, 0, 0}}};
    for (const auto& c : cases) {
        const Lab lab = SrgbToLab(c.srgb);
        EXPECT_NEAR(lab.l, c.lab.l, 0.01) << c.srgb[0] << c.srgb[1] << c.srgb[2];
        EXPECT_NEAR(lab.a, c.lab.a, 0.01) << c.srgb[0] << c.srgb[1] << c.srgb[2];
        EXPECT_NEAR(lab.b, c.lab.b, 0.01) << c.srgb[0] << c.srgb[1] << c.srgb[2];
    }
    for (const double v : {0.0, 0.02, 0.04045, 0.3, 0.75, 1.0})
        EXPECT_NEAR(LinearToSrgb(SrgbToLinear(v)), v, 1e-7); // the two pieces meet within 3e-8
}

TEST(ColorVisionTest, SimulationKeepsGreysAndFoldsTheConfusedPairs)
{
    for (const Deficiency d : Deficiencies) {
        // Each row of the paper's matrices sums to one: greys are seen as they are.
        for (const double grey : {0.0, 0.2, 0.5, 1.0}) {
            const Rgb seen = Simulate(d, {grey, grey, grey});
            for (const double channel : seen) EXPECT_NEAR(channel, grey, 2e-4) << Name(d);
        }
    }
    const auto gap = [](Deficiency d, Rgb x, Rgb y) { return DeltaE2000(SrgbToLab(Simulate(d, x)), SrgbToLab(Simulate(d, y))); };
    // Red against green is the red-green deficiencies' confusion, and blue
    // against green the tritan one: far apart to normal sight, close to them.
    const Rgb red{0.8, 0.3, 0.1}, green{0.45, 0.5, 0.1};
    EXPECT_GT(gap(Deficiency::None, red, green), 25);
    EXPECT_LT(gap(Deficiency::Protanopia, red, green), 10);
    EXPECT_LT(gap(Deficiency::Deuteranopia, red, green), 10);
    const Rgb blue{0.3, 0.5, 0.9}, teal{0.3, 0.65, 0.6};
    EXPECT_GT(gap(Deficiency::None, blue, teal), 20);
    EXPECT_LT(gap(Deficiency::Tritanopia, blue, teal), gap(Deficiency::None, blue, teal) / 2);
}

} // namespace
} // namespace Brindlecove::Testing::ColorVision
