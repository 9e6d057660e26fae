// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/render/renderer_component.hpp"

namespace Brindlecove::Render {

enum class ShapeKind { Rectangle, Ellipse, Polygon };

// Outline points of a shape in object-local units, counter-clockwise.
[[nodiscard]] std::vector<Vec2> ShapeOutline(ShapeKind kind, Vec2 size, Vec2 pivot, const std::vector<Vec2>& points,
                                             int segments);

// A filled and/or outlined rectangle, ellipse or polygon in the object's space.
class ShapeRenderer : public RendererComponent {
 public:
  ShapeKind shape = ShapeKind::Rectangle;
  Vec2 size{1.0f, 1.0f};          // rectangle and ellipse
  Vec2 pivot{0.5f, 0.5f};
  std::vector<Vec2> points;       // polygon, object-local
  bool filled = true;             // fill in GetColor()
  float outlineWidth = 0.0f;      // world units; 0 draws no outline
  Color outlineColor = kBlack;
  int segments = 48;              // of an ellipse

  void Draw(RenderFrame& frame) override;
  // World outline as it would be drawn now.
  [[nodiscard]] std::vector<Vec2> WorldOutline() const;
};

// A line through points with a width and a colour at each end.
class LineRenderer : public RendererComponent {
 public:
  std::vector<Vec2> points;
  bool useWorldSpace = false;  // false: points are object-local
  float width = 0.1f;          // world units
  Color startColor = kWhite;
  Color endColor = kWhite;
  bool loop = false;

  void SetPositions(std::vector<Vec2> positions) { points = std::move(positions); }
  [[nodiscard]] std::size_t PositionCount() const noexcept { return points.size(); }
  void Draw(RenderFrame& frame) override;
};

}  // namespace Brindlecove::Render
