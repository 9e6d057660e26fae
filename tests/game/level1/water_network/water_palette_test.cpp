// SPDX-License-Identifier: MIT
// The water's dots and the lights drawn offscreen by the real renderer under
// each palette, their pixels seen through each colour-vision deficiency:
// every kind of water (A, B, mixed, an empty pipe) and every light state
// stays at least 20 CIEDE2000 from every other, and the water's kinds keep
// their shapes apart for a viewer who sees no colour at all.
#include "game/level1/water_network/network_view.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/image.hpp"
#include "engine/render/renderer.hpp"
#include "game/level1/water_network/palette_tint.hpp"
#include "tests/game/services/accessibility/color_vision.hpp"

namespace Brindlecove::Level1::WaterNetwork {
namespace {

namespace CV = Testing::ColorVision;
namespace fs = std::filesystem;
using Accessibility::ColorPalette;
using Render::Vec2;

// Twelve pixels of half size: the game's dots are about four at 1080p,
// drawn here larger so the centre pixel is never an edge.
constexpr float Half = 12.0f;
constexpr float PipeWidth = 16.0f;
constexpr int Width = 960, Height = 400;
constexpr int DotsPerRow = 8;
constexpr float RowX0 = 80.0f, DotStep = 60.0f;
constexpr float LightRadius = 26.0f;
const Render::Color Wall{0.36f, 0.33f, 0.3f, 1};
const Render::Color Ink{0.08f, 0.07f, 0.07f, 1};

constexpr WaterColor Kinds[] = {WaterColor::ColorA, WaterColor::ColorB, WaterColor::ColorMix, WaterColor::NoColor};
constexpr const char* KindNames[] = {"A", "B", "mixed", "empty"};
constexpr Cue Lights[] = {Cue::Good, Cue::Wrong, Cue::Unlit};
constexpr const char* LightNames[] = {"right", "wrong", "unlit"};

float RowY(std::size_t row) { return 50.0f + 70.0f * static_cast<float>(row); }
Vec2 LightAt(std::size_t light) { return {660.0f + 100.0f * static_cast<float>(light), 330.0f}; }

std::vector<Vec2> Circle(Vec2 c, float r)
{
    std::vector<Vec2> points;
    for (int i = 0; i < 48; ++i) {
        const float a = static_cast<float>(i) * 2 * Render::kPi / 48;
        points.push_back(c + Vec2{std::cos(a), std::sin(a)} * r);
    }
    return points;
}

// The rows of water as the view draws them over a bare pipe, and the goal
// panel's lights with their tick and cross, all in the palette's colours.
Render::Image Draw(Render::Renderer& renderer, ColorPalette palette)
{
    const auto& cues = Accessibility::CuesOf(palette);
    renderer.Clear(Wall);
    Render::Mesh mesh;
    for (std::size_t row = 0; row < std::size(Kinds); ++row) {
        const float y = RowY(row);
        const std::vector<Vec2> pipe{{RowX0 - 40, y}, {RowX0 + DotStep * DotsPerRow, y}};
        renderer.DrawPolyline(pipe, PipeWidth, cues.empty, cues.empty, false);
        for (int k = 0; k < DotsPerRow; ++k)
            AddDot(mesh, Kinds[row], {RowX0 + DotStep * static_cast<float>(k), y}, Half, cues);
    }
    renderer.DrawMesh(nullptr, mesh);
    for (std::size_t light = 0; light < std::size(Lights); ++light) {
        const Vec2 c = LightAt(light);
        renderer.FillPolygon(Circle(c, LightRadius), ColorOf(cues, Lights[light]));
        const float r = LightRadius;
        if (Lights[light] == Cue::Good) {
            const std::vector<Vec2> tick{c + Vec2{-0.6f, 0} * r, c + Vec2{-0.18f, 0.47f} * r, c + Vec2{0.6f, -0.47f} * r};
            renderer.DrawPolyline(tick, 0.3f * r, Ink, Ink, false);
        } else if (Lights[light] == Cue::Wrong) {
            const std::vector<Vec2> one{c + Vec2{-0.53f, -0.53f} * r, c + Vec2{0.53f, 0.53f} * r};
            const std::vector<Vec2> two{c + Vec2{-0.53f, 0.53f} * r, c + Vec2{0.53f, -0.53f} * r};
            renderer.DrawPolyline(one, 0.3f * r, Ink, Ink, false);
            renderer.DrawPolyline(two, 0.3f * r, Ink, Ink, false);
        }
    }
    return renderer.ReadPixels();
}

CV::Rgb PixelAt(const Render::Image& image, Vec2 at)
{
    const auto* p = image.Pixel(static_cast<int>(at.x), static_cast<int>(at.y));
    return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
}

// Pixels of exactly `colour` in the square cell around a dot: its area.
int Area(const Render::Image& image, Vec2 at, const CV::Rgb& colour)
{
    int count = 0;
    const int reach = static_cast<int>(DotStep / 2) - 1;
    for (int y = static_cast<int>(at.y) - reach; y <= static_cast<int>(at.y) + reach; ++y)
        for (int x = static_cast<int>(at.x) - reach; x <= static_cast<int>(at.x) + reach; ++x)
            if (PixelAt(image, {static_cast<float>(x), static_cast<float>(y)}) == colour) ++count;
    return count;
}

// The worst pair of `colours` as a viewer with `deficiency` sees them, and its names.
struct Worst {
    double deltaE = 1e9;
    std::string pair;
};
Worst WorstPair(const std::vector<CV::Rgb>& colours, const char* const* names, CV::Deficiency deficiency)
{
    Worst worst;
    for (std::size_t i = 0; i < colours.size(); ++i)
        for (std::size_t j = i + 1; j < colours.size(); ++j) {
            const double e = CV::DeltaE2000(CV::SrgbToLab(CV::Simulate(deficiency, colours[i])),
                                            CV::SrgbToLab(CV::Simulate(deficiency, colours[j])));
            if (e < worst.deltaE) worst = {e, std::string(names[i]) + "/" + names[j]};
        }
    return worst;
}

// docs/screenshots/ when BC_UPDATE_SCREENSHOTS is set, else the test's temporary folder.
fs::path ScreenshotFolder()
{
    const fs::path folder = std::getenv("BC_UPDATE_SCREENSHOTS") != nullptr ? fs::path(BC_SOURCE_DIR) / "docs/screenshots"
                                                                            : fs::path(::testing::TempDir());
    fs::create_directories(folder);
    return folder;
}

TEST(WaterPaletteTest, EveryPaletteKeepsTheWaterAndTheLightsApartForEachDeficiency)
{
    auto renderer = Render::Renderer::CreateOffscreen({Width, Height});
    std::ostringstream table;
    table << std::fixed << std::setprecision(1) << "worst CIEDE2000 (water | lights)\n" << std::setw(14) << "palette";
    for (const auto d : CV::Deficiencies) table << std::setw(26) << CV::Name(d);
    table << '\n';
    for (const ColorPalette palette : Accessibility::ColorPalettes) {
        const std::string name(Accessibility::PaletteKey(palette));
        const Render::Image image = Draw(*renderer, palette);
        EXPECT_TRUE(Render::SavePng(image, ScreenshotFolder() / ("water_palette_" + name + ".png"))) << name;

        std::vector<CV::Rgb> water;
        for (std::size_t row = 0; row < std::size(Kinds); ++row) {
            // The empty pipe's pixel sits between two dots' places.
            const float x = RowX0 + (Kinds[row] == WaterColor::NoColor ? DotStep / 2 : 0);
            water.push_back(PixelAt(image, {x, RowY(row)}));
            for (int k = 1; k < DotsPerRow; ++k)
                EXPECT_EQ(PixelAt(image, {x + DotStep * static_cast<float>(k), RowY(row)}), water.back())
                    << name << ": every dot of " << KindNames[row] << " shows one colour";
        }
        std::vector<CV::Rgb> lights;
        for (std::size_t light = 0; light < std::size(Lights); ++light)
            lights.push_back(PixelAt(image, LightAt(light) + Vec2{0, -0.65f * LightRadius}));

        // The shapes tell the water apart without its colour: a hexagon,
        // a square and a triangle of one size cover areas at least 25 % apart.
        const int areaA = Area(image, {RowX0, RowY(0)}, water[0]);
        const int areaB = Area(image, {RowX0, RowY(1)}, water[1]);
        const int areaMix = Area(image, {RowX0, RowY(2)}, water[2]);
        for (const auto& [first, second] : {std::pair{areaA, areaB}, std::pair{areaA, areaMix}, std::pair{areaB, areaMix}}) {
            EXPECT_GT(std::max(first, second), std::min(first, second) * 5 / 4) << name << ": areas " << first << " and " << second;
        }

        table << std::setw(14) << name;
        for (const auto d : CV::Deficiencies) {
            const Worst w = WorstPair(water, KindNames, d);
            const Worst l = WorstPair(lights, LightNames, d);
            EXPECT_GE(w.deltaE, 20.0) << name << " palette, " << CV::Name(d) << ": " << w.pair;
            EXPECT_GE(l.deltaE, 20.0) << name << " palette, " << CV::Name(d) << ": " << l.pair;
            std::ostringstream cell;
            cell << std::fixed << std::setprecision(1) << w.deltaE << " " << w.pair << " | " << l.deltaE;
            table << std::setw(26) << cell.str();
        }
        table << '\n';
        // Normal sight keeps them apart too.
        EXPECT_GE(WorstPair(water, KindNames, CV::Deficiency::None).deltaE, 20.0) << name;
    }
    std::cout << table.str();
}

} // namespace
} // namespace Brindlecove::Level1::WaterNetwork
