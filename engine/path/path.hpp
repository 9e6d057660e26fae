// SPDX-License-Identifier: MIT
#pragma once

#include <span>
#include <vector>

#include "engine/core/math.hpp"

namespace Brindlecove::Path {

using Core::Vec2;

enum class Curve {
    Polyline,   // straight segments through the control points
    CatmullRom, // a smooth curve through every control point (centripetal, so it never loops on itself)
};

// A path through control points, parametrised by distance along it: the
// curve is flattened once into short chords with their running lengths, so
// every query is a binary search and a lerp, never an integral.
class Path {
public:
    Path() = default;
    // Fewer than two distinct points give an empty path (length 0). segmentsPerSpan
    // chords approximate each curved span; straight spans need one.
    Path(std::span<const Vec2> points, Curve curve, int segmentsPerSpan = 16);

    [[nodiscard]] float Length() const noexcept { return _lengths.empty() ? 0.0f : _lengths.back(); }
    [[nodiscard]] bool Empty() const noexcept { return _points.size() < 2; }
    // The point at distance s from the start, s clamped to 0..Length().
    [[nodiscard]] Vec2 PointAt(float s) const noexcept;
    // The unit direction of travel at distance s (clamped); (1, 0) on an empty path.
    [[nodiscard]] Vec2 TangentAt(float s) const noexcept;
    // count points at distances 0, L/count, ..., (count-1)L/count: the end
    // itself is left out, so pipes laid end to start never put two dots on one spot.
    [[nodiscard]] std::vector<Vec2> Spaced(int count) const;
    // The flattened chords' corners, start to end.
    [[nodiscard]] const std::vector<Vec2>& Points() const noexcept { return _points; }

private:
    [[nodiscard]] std::size_t ChordAt(float s) const noexcept;

    std::vector<Vec2> _points;
    std::vector<float> _lengths; // running length at each point; _lengths[0] == 0
};

} // namespace Brindlecove::Path
