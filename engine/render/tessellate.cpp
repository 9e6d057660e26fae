// SPDX-License-Identifier: MIT
#include "engine/render/tessellate.hpp"

#include <algorithm>
#include <cmath>

namespace Brindlecove::Render {

namespace {

// Turns outlines into triangles for a Mesh: polygons by cutting off ears, lines as a strip of
// quads with joined corners, and ellipses as points around the curve. The sign of the area gives
// the winding, which Triangulate uses to walk every outline counter-clockwise, so that a positive
// cross product means a convex corner. Triangulate's indices refer to the caller's points; the
// Append functions shift theirs by the vertices already present, so several shapes can share one
// mesh.
float SignedArea(std::span<const Vec2> p) {
  float area = 0.0f;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) area += Cross(p[j], p[i]);
  return area * 0.5f;
}

bool PointInTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const float d1 = Cross(b - a, p - a);
  const float d2 = Cross(c - b, p - b);
  const float d3 = Cross(a - c, p - c);
  const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
  const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
  // A zero counts for neither side, so a point on the border is inside, and the test works for
  // both windings.
  return !(hasNeg && hasPos);
}

}  // namespace

std::vector<int> Triangulate(std::span<const Vec2> polygon) {
  std::vector<int> result;
  const int n = static_cast<int>(polygon.size());
  if (n < 3) return result;
  const float area = SignedArea(polygon);
  if (std::fabs(area) < 1e-9f) return result;
  std::vector<int> ring(n);
  for (int i = 0; i < n; ++i) ring[i] = area > 0 ? i : n - 1 - i;  // counter-clockwise order
  result.reserve(static_cast<std::size_t>(n - 2) * 3);
  // Each pass removes one ear; 2n passes without progress means the outline
  // self-intersects, and we stop rather than loop.
  int guard = 2 * n;
  std::size_t i = 0;
  while (ring.size() > 3 && guard-- > 0) {
    const std::size_t m = ring.size();
    const int ia = ring[(i + m - 1) % m];
    const int ib = ring[i % m];
    const int ic = ring[(i + 1) % m];
    const Vec2 a = polygon[ia], b = polygon[ib], c = polygon[ic];
    // Reflex and straight corners are no ears; a convex one still fails if another ring vertex
    // lies in its triangle.
    bool isEar = Cross(b - a, c - b) > 0;
    for (std::size_t k = 0; isEar && k < m; ++k) {
      const int iv = ring[k];
      if (iv == ia || iv == ib || iv == ic) continue;
      if (PointInTriangle(polygon[iv], a, b, c)) isEar = false;
    }
    if (isEar) {
      result.insert(result.end(), {ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
      // i stays where it is and now names the vertex after the removed one. The guard restarts
      // because cutting an ear can turn its neighbours into ears.
      guard = 2 * static_cast<int>(ring.size());
      if (i >= ring.size()) i = 0;
    } else {
      i = (i + 1) % m;
    }
  }
  // The last three vertices form the final triangle. If the guard ran out, more than three remain
  // and the result holds just the ears cut so far.
  if (ring.size() == 3) result.insert(result.end(), {ring[0], ring[1], ring[2]});
  return result;
}

void AppendPolygon(Mesh& mesh, std::span<const Vec2> polygon, Color color) {
  const auto indices = Triangulate(polygon);
  if (indices.empty()) return;
  const int base = static_cast<int>(mesh.vertices.size());
  for (const Vec2& p : polygon) mesh.vertices.push_back({p, color, {}});
  for (int idx : indices) mesh.indices.push_back(base + idx);
}

void AppendPolyline(Mesh& mesh, std::span<const Vec2> points, float width, Color start, Color end, bool closed) {
  const std::size_t n = points.size();
  if (n < 2 || width <= 0.0f) return;
  const float half = width * 0.5f;
  const std::size_t segments = closed ? n : n - 1;

  // Distance from the start to each point; for a closed line entry n also includes the segment
  // back to the first point.
  std::vector<float> along(n + 1, 0.0f);
  for (std::size_t i = 1; i <= segments; ++i) along[i] = along[i - 1] + (points[i % n] - points[i - 1]).Length();
  // When all points coincide the length is 0, and 1 is used so the colour position can still be
  // divided.
  const float total = along[segments] > 0 ? along[segments] : 1.0f;

  auto normalOf = [&](std::size_t from, std::size_t to) {
    const Vec2 d = points[to % n] - points[from % n];
    const float len = d.Length();
    return len > 0 ? Vec2{-d.y / len, d.x / len} : Vec2{0, 0};
  };

  const int base = static_cast<int>(mesh.vertices.size());
  // A closed line emits its first point twice, since the start colour and the end colour meet
  // there and need separate vertices.
  const std::size_t count = closed ? n + 1 : n;
  for (std::size_t i = 0; i < count; ++i) {
    Vec2 offset;
    const bool hasPrev = closed || i > 0;
    const bool hasNext = closed || i + 1 < n;
    const Vec2 nPrev = hasPrev ? normalOf((i + n - 1) % n, i % n) : Vec2{};
    const Vec2 nNext = hasNext ? normalOf(i % n, (i + 1) % n) : Vec2{};
    if (hasPrev && hasNext) {
      Vec2 miter = nPrev + nNext;
      const float len = miter.Length();
      // The normals cancel out when the line doubles back on itself, so there is no mitre
      // direction to normalise.
      if (len < 1e-6f) {
        offset = nNext * half;
      } else {
        miter = miter / len;
        // Lengthening the offset keeps the stroke's width through the turn: at a right angle it is
        // half / 0.707, about 1.41 times half. The floor of 0.25 sets the cap of 4.
        const float cosHalf = std::max(Dot(miter, nNext), 0.25f);
        offset = miter * (half / cosHalf);
      }
    } else {
      offset = (hasPrev ? nPrev : nNext) * half;
    }
    const float t = along[std::min(i, segments)] / total;
    const Color c = Lerp(start, end, t);
    const Vec2 p = points[i % n];
    mesh.vertices.push_back({p + offset, c, {}});
    mesh.vertices.push_back({p - offset, c, {}});
  }
  for (std::size_t s = 0; s + 1 < count; ++s) {
    const int a = base + static_cast<int>(s * 2);
    // Each point has two vertices, one on either side, so a segment joins its pair to the next
    // pair with two triangles.
    mesh.indices.insert(mesh.indices.end(), {a, a + 1, a + 2, a + 1, a + 3, a + 2});
  }
}

std::vector<Vec2> EllipsePoints(Vec2 center, Vec2 radii, int segments) {
  segments = std::max(segments, 3);
  std::vector<Vec2> points;
  points.reserve(static_cast<std::size_t>(segments));
  for (int i = 0; i < segments; ++i) {
    // The angle stops one step short of the full turn, so the first point is not repeated at the
    // end.
    const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    points.push_back({center.x + radii.x * std::cos(angle), center.y + radii.y * std::sin(angle)});
  }
  return points;
}

}  // namespace Brindlecove::Render
