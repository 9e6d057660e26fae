// SPDX-License-Identifier: MIT
#include "game/level1/water_network/network_view.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/path/path.hpp"
#include "engine/render/renderer.hpp"
#include "game/level1/water_network/manager.hpp"
#include "game/services/accessibility/accessibility.hpp"

namespace Brindlecove::Level1::WaterNetwork {

using Render::Vec2;

namespace {

// The side point of direction d (0 up, clockwise) at radius r.
Vec2 Side(int d, float r)
{
    // The mask wraps any number onto the four sides: 5 is side 1 and -1 is side 3.
    switch (d & 3) {
    case 0: return {0, r};
    case 1: return {r, 0};
    case 2: return {0, -r};
    default: return {-r, 0};
    }
}

// A junction's own channel from side `entry` to side `exit`, in its frame:
// straight across, or a quarter circle about the corner between two sides.
std::vector<Vec2> ChannelDots(int entry, int exit, float r, int count)
{
    std::vector<Vec2> dots;
    const Vec2 from = Side(entry, r), to = Side(exit, r);
    // Opposite sides are two apart: entry 3 and exit 1 give (1 - 3 + 4) & 3 = 2. Adding 4 keeps
    // the difference positive for sides 0 to 3.
    const bool straight = ((exit - entry + 4) & 3) == 2;
    // For neighbouring sides the sum is the corner between them: up (0, r) and right (r, 0) give
    // (r, r), which is r away from both points. For a straight channel it is the origin and goes
    // unused.
    const Vec2 corner = from + to;
    for (int k = 0; k < count; ++k) {
        // Dividing by count leaves the exit point itself without a dot: a count of 4 gives t = 0,
        // 0.25, 0.5 and 0.75.
        const float t = static_cast<float>(k) / static_cast<float>(count);
        if (straight) {
            dots.push_back(Vec2::Lerp(from, to, t));
        } else {
            const Vec2 a = from - corner, b = to - corner;
            const float angle = std::atan2(a.y, a.x);
            float sweep = std::atan2(b.y, b.x) - angle;
            // Keeps the arc on the short way round. From up to right the angles about the corner
            // are pi and -pi/2, a raw sweep of -3pi/2, which the next line turns into the quarter
            // circle +pi/2.
            if (sweep > Render::kPi) sweep -= 2 * Render::kPi;
            if (sweep < -Render::kPi) sweep += 2 * Render::kPi;
            dots.push_back(corner + Vec2{std::cos(angle + sweep * t), std::sin(angle + sweep * t)} * r);
        }
    }
    return dots;
}

void Quad(Render::Mesh& mesh, Vec2 c, Vec2 u, Vec2 v, Render::Color color)
{
    // Indices count from the start of the whole mesh, so each shape offsets its own by the
    // vertices already there.
    const int base = static_cast<int>(mesh.vertices.size());
    // The corners go round the outline in order; the indices below rely on that to split the shape
    // along one diagonal.
    for (const Vec2 p : {c - u - v, c + u - v, c + u + v, c - u + v}) mesh.vertices.push_back({p, color, {}});
    for (int i : {0, 1, 2, 0, 2, 3}) mesh.indices.push_back(base + i);
}

void Hexagon(Render::Mesh& mesh, Vec2 c, float r, Render::Color color)
{
    const int base = static_cast<int>(mesh.vertices.size());
    mesh.vertices.push_back({c, color, {}});
    for (int i = 0; i < 6; ++i) {
        const float a = static_cast<float>(i) * Render::kPi / 3.0f;
        mesh.vertices.push_back({c + Vec2{std::cos(a), std::sin(a)} * r, color, {}});
    }
    // A fan of six triangles about the centre vertex. The modulo closes the ring: for i = 5 the
    // rim vertices are base + 6 and base + 1.
    for (int i = 0; i < 6; ++i) {
        mesh.indices.push_back(base);
        mesh.indices.push_back(base + 1 + i);
        mesh.indices.push_back(base + 1 + (i + 1) % 6);
    }
}

void Triangle(Render::Mesh& mesh, Vec2 c, float r, Render::Color color)
{
    const int base = static_cast<int>(mesh.vertices.size());
    for (int i = 0; i < 3; ++i) {
        // The first corner lies on the positive y axis and the others follow 120 degrees apart.
        const float a = Render::kPi / 2 + static_cast<float>(i) * 2 * Render::kPi / 3;
        mesh.vertices.push_back({c + Vec2{std::cos(a), std::sin(a)} * r, color, {}});
    }
    for (int i : {0, 1, 2}) mesh.indices.push_back(base + i);
}

} // namespace

void AddDot(Render::Mesh& mesh, WaterColor color, Vec2 at, float half, const Accessibility::ColorCues& cues)
{
    switch (color) {
    case WaterColor::ColorA: Hexagon(mesh, at, half, cues.colorA); break;
    case WaterColor::ColorB: Quad(mesh, at, {half, 0}, {0, half}, cues.colorB); break;
    // At the same radius a triangle covers half the area of a hexagon; the factor 1.2 raises that
    // to 0.72.
    case WaterColor::ColorMix: Triangle(mesh, at, half * 1.2f, cues.mix); break;
    case WaterColor::NoColor: break;
    }
}

// Fills _dots and _junctionOf in step, one entry per simulated pipe. Outside pipes get
// object-local points along their path; junction pipes get points about their junction's centre,
// which Draw turns and moves into place. This relies on the simulation numbering the outside pipes
// first.
void NetworkView::Build()
{
    _dots.clear();
    _junctionOf.clear();
    const RoomWater* water = manager != nullptr ? manager->Water() : nullptr;
    if (water == nullptr) return;
    const auto& data = water->Data();
    for (std::size_t p = 0; p < data.pipes.size(); ++p) {
        std::vector<Vec2> points;
        for (const auto& xy : data.pipes[p].points) points.push_back({xy.x, xy.y});
        const Path::Path path(points, data.pipes[p].smooth ? Path::Curve::CatmullRom : Path::Curve::Polyline);
        // Asks for as many points as the pipe has dots, so that index k means the same dot here
        // and in the simulation.
        _dots.push_back(path.Spaced(water->Pipes()[p].Dots()));
        _junctionOf.push_back(-1);
    }
    // Adds empty entries for the junction pipes, which the loop below fills by index.
    _dots.resize(water->Pipes().size());
    _junctionOf.resize(water->Pipes().size(), -1);
    const float r = manager->_network->junctionRadius;
    for (std::size_t j = 0; j < data.junctions.size(); ++j) {
        for (const Channel c : Channels(data.junctions[j].kind)) {
            const int pipe = water->InnerPipes(j)[static_cast<std::size_t>(c.entry)];
            // A negative index would become a huge one in the casts below, so the channel is
            // skipped.
            if (pipe < 0) continue;
            // Laid out unturned, at 0.8 of the junction radius, so the channel ends inside the
            // junction's edge.
            _dots[static_cast<std::size_t>(pipe)] = ChannelDots(c.entry, c.exit, r * 0.8f, water->Pipes()[static_cast<std::size_t>(pipe)].Dots());
            _junctionOf[static_cast<std::size_t>(pipe)] = static_cast<int>(j);
        }
    }
}

// Builds one mesh anew each frame: every dot's local point is turned with its junction if it has
// one, taken to output pixels and added in the current palette, with each pipe's bubbles after its
// dots.
void NetworkView::Draw(Render::RenderFrame& frame)
{
    const RoomWater* water = manager != nullptr ? manager->Water() : nullptr;
    if (water == nullptr) return;
    // Lays out on the first draw with water. A reconnect brings a new simulation, but with the
    // same number of pipes the layout is kept.
    if (_dots.size() != water->Pipes().size()) Build();
    const Core::Transform& t = GetTransform();
    const Vec2 origin = t.Position();
    // Position and the x scale are all that is taken from the transform; rotating the object or
    // stretching its y does not change the drawn water.
    const float scale = t.LossyScale().x;
    const float ppu = frame.camera.PixelsPerUnit(frame.output);
    auto screen = [&](Vec2 local) { return frame.camera.WorldToScreen(origin + local * scale, frame.output); };
    // dotSize is a full width in local units, while AddDot wants half of it in output pixels.
    const float half = dotSize * 0.5f * scale * ppu;
    const auto& data = water->Data();
    const auto& cues = Accessibility::CuesOf(Accessibility::Settings::Shared().Palette());
    _mesh.Clear();
    for (std::size_t p = 0; p < water->Pipes().size(); ++p) {
        const Pipe& pipe = water->Pipes()[p];
        const auto& dots = _dots[p];
        const int junction = _junctionOf[p];
        float c = 1, s = 0;
        Vec2 centre{};
        if (junction >= 0) {
            // Quarter turns clockwise on screen: -90 degrees each.
            const float angle = -water->ShownTurns(static_cast<std::size_t>(junction)) * Render::kPi / 2;
            c = std::cos(angle);
            s = std::sin(angle);
            centre = {data.junctions[static_cast<std::size_t>(junction)].at.x, data.junctions[static_cast<std::size_t>(junction)].at.y};
        }
        // Turns the point about the junction's centre, then moves it there. One shown turn gives c
        // = 0 and s = -1, so the up side (0, r) lands on the right side (r, 0).
        auto place = [&](Vec2 d) { return junction >= 0 ? centre + Vec2{d.x * c - d.y * s, d.x * s + d.y * c} : d; };
        // Skips the pipe, bubbles included, only when it is empty and no water has entered from
        // either end.
        if (pipe.IsEmpty() && pipe.FromStart() <= 0 && pipe.FromEnd() <= 0) continue;
        // Both bounds are checked, so the index stays valid even if the layout holds fewer points
        // than the pipe has dots.
        for (int k = 0; k < pipe.Dots() && k < static_cast<int>(dots.size()); ++k) {
            AddDot(_mesh, pipe.DotColor(k), screen(place(dots[static_cast<std::size_t>(k)])), half, cues);
        }
        for (const auto& bubble : water->PipeBubbles()[p].List()) {
            const int dot = bubble.Dot(pipe.Dots());
            // A bubble shows only over water.
            if (dot < 0 || dot >= static_cast<int>(dots.size()) || pipe.DotColor(dot) == WaterColor::NoColor) continue;
            // The offset is added after the turn, so a bubble is displaced along y however its
            // junction stands.
            const Vec2 at = screen(place(dots[static_cast<std::size_t>(dot)]) + Vec2{0, bubble.offset * 0.5f});
            const float r = bubble.scale * 0.35f * scale * ppu;
            Hexagon(_mesh, at, r, bubbleColor);
            // Added after the larger hexagon so that it lies on top as a pale centre.
            Hexagon(_mesh, at, r * 0.55f, Render::Color{1, 1, 1, 0.35f});
        }
    }
    if (!_mesh.indices.empty()) frame.renderer.DrawMesh(nullptr, _mesh);
}

// Moves _shown, counted in quarter turns, towards the shared rotation. The speed is the larger of
// one quarter and the remaining gap per 0.3 s, so a gap of 2 starts at about 6.7 quarters a
// second, and the min stops it at the target.
void ValveWheel::LateUpdate(float deltaTime)
{
    if (manager == nullptr || manager->Water() == nullptr) return;
    // The 0.01 of slack below keeps a rounding error just above the target from adding a whole
    // turn.
    float target = static_cast<float>(manager->Rotation(valve));
    // Turns only go forward: from 3 back to 0 is one more quarter.
    while (target < _shown - 0.01f) target += 4;
    // Several quick presses are caught up together, never more than 0.3 s behind.
    _shown = !_placed ? target : std::min(target, _shown + std::max(1.0f, target - _shown) * deltaTime / 0.3f);
    // Until this is set the wheel takes its rotation at once, so it does not swing when water
    // first exists.
    _placed = true;
    // Four quarters look the same as none, so the wrap is not visible: going from 3 to 0 runs up
    // to 4 and then continues from 0.
    if (_shown >= 4) _shown -= 4;
    GetTransform().SetLocalRotation(-90.0f * _shown);
}

} // namespace Brindlecove::Level1::WaterNetwork
