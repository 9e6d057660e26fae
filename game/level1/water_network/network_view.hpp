// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/render/renderer_component.hpp"
#include "engine/render/tessellate.hpp"
#include "game/level1/water_network/water_sim.hpp"
#include "game/services/accessibility/palette.hpp"

namespace Brindlecove::Level1::WaterNetwork {

class Manager;

// The water of one room as rows of dots along every pipe (the junctions' own
// pipes turn with them) and the bubbles over them. Colour is never the only
// cue: colour A's dots are round, colour B's square (set on a corner), mixed
// water's are small triangles; empty stretches draw nothing over the pipe.
// The colours follow the player's palette from one frame to the next.
class NetworkView final : public Render::RendererComponent {
public:
    Manager* manager = nullptr;
    float dotSize = 0.075f;
    Render::Color bubbleColor{0.92f, 0.96f, 1.0f, 0.85f};

    // Lays the dots of the manager's room out once (object-local positions).
    void Build();
    void Draw(Render::RenderFrame& frame) override;
    // The dots' local positions of pipe i (outside pipes first, then the junctions' own).
    [[nodiscard]] const std::vector<Render::Vec2>& DotPositions(std::size_t pipe) const { return _dots.at(pipe); }

private:
    std::vector<std::vector<Render::Vec2>> _dots; // per pipe; the junction pipes in their own frame
    std::vector<int> _junctionOf;                  // per pipe: its junction, -1 outside
    Render::Mesh _mesh;
};

// One dot of water of `color` centred on `at` (output pixels), `half` its
// half size: a hexagon for A, a square for B, a triangle for mixed water,
// nothing for none.
void AddDot(Render::Mesh& mesh, WaterColor color, Render::Vec2 at, float half, const Accessibility::ColorCues& cues);

// A valve prop's wheel: it stands at its valve's shared rotation, a quarter
// turn clockwise per step, and swings there within 0.3 s of a change.
class ValveWheel final : public Core::Component {
public:
    Manager* manager = nullptr;
    int valve = 0;

protected:
    void LateUpdate(float deltaTime) override;

private:
    float _shown = 0;
    bool _placed = false;
};

} // namespace Brindlecove::Level1::WaterNetwork
