// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <vector>

#include "engine/render/color.hpp"
#include "engine/render/geometry.hpp"

namespace Brindlecove::Render {

struct Vertex {
  Vec2 position;
  Color color;
  Vec2 uv;
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<int> indices;
  void Clear() noexcept { vertices.clear(); indices.clear(); }
};

// Triangle indices of a simple polygon (either winding, concave allowed) by
// ear clipping; empty for fewer than 3 points or a degenerate outline.
[[nodiscard]] std::vector<int> Triangulate(std::span<const Vec2> polygon);

// Appends a filled polygon in one colour.
void AppendPolygon(Mesh& mesh, std::span<const Vec2> polygon, Color color);

// Appends a stroked polyline `width` wide with mitred joins (capped at 4x the
// half width so sharp turns do not spike); the colour runs from `start` to
// `end` along the length.
void AppendPolyline(Mesh& mesh, std::span<const Vec2> points, float width, Color start, Color end,
                    bool closed);

// Points of an ellipse outline, counter-clockwise, `segments` >= 3.
[[nodiscard]] std::vector<Vec2> EllipsePoints(Vec2 center, Vec2 radii, int segments);

}  // namespace Brindlecove::Render
