// SPDX-License-Identifier: MIT
#include "engine/path/path.hpp"

#include <algorithm>
#include <cmath>

namespace Brindlecove::Path {

namespace {

// Centripetal Catmull-Rom (alpha 0.5) between p1 and p2 (Barry-Goldman form):
// the uniform form overshoots and can loop at sharp corners of a pipe run.
Vec2 CentripetalPoint(Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3, float u)
{
    // Knots are spaced by the square root of the distance between points, so points 4 apart lie 2
    // apart in t. The 1e-4 floor keeps neighbouring knots distinct, because mix divides by their
    // difference.
    auto knot = [](float t, Vec2 a, Vec2 b) { return t + std::max(std::sqrt((b - a).Length()), 1e-4f); };
    const float t0 = 0.0f, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    const float t = t1 + (t2 - t1) * u;
    // Gives a at ta and b at tb. Since t stays within t1..t2, a1 and a3 extrapolate beyond their
    // own knots, which is how the outer points bend the span.
    auto mix = [t](Vec2 a, Vec2 b, float ta, float tb) { return a * ((tb - t) / (tb - ta)) + b * ((t - ta) / (tb - ta)); };
    const Vec2 a1 = mix(p0, p1, t0, t1), a2 = mix(p1, p2, t1, t2), a3 = mix(p2, p3, t2, t3);
    const Vec2 b1 = mix(a1, a2, t0, t2), b2 = mix(a2, a3, t1, t3);
    return mix(b1, b2, t1, t2);
}

} // namespace

Path::Path(std::span<const Vec2> controls, Curve curve, int segmentsPerSpan)
{
    // Each point is compared with the last one kept, so only immediate repeats are dropped and a
    // path may still return to an earlier point.
    std::vector<Vec2> points;
    for (const Vec2& p : controls)
        if (points.empty() || (p - points.back()).Length() > 1e-6f) points.push_back(p);
    // Both vectors stay empty here, so Length() gives 0 and Empty() holds.
    if (points.size() < 2) return;
    if (curve == Curve::Polyline || points.size() == 2) {
        _points = std::move(points);
    } else {
        // A count of zero or less is treated as one chord per span.
        const int steps = std::max(segmentsPerSpan, 1);
        const std::size_t n = points.size();
        _points.push_back(points.front());
        for (std::size_t i = 0; i + 1 < n; ++i) {
            // The ends are mirrored past themselves so the curve starts and ends along its first and last chords.
            const Vec2 p1 = points[i], p2 = points[i + 1];
            const Vec2 p0 = i > 0 ? points[i - 1] : p1 * 2.0f - p2;
            const Vec2 p3 = i + 2 < n ? points[i + 2] : p2 * 2.0f - p1;
            // k starts at 1 because the span's first point is already stored, and the last step
            // stores p2 itself so rounding cannot shift a control point. Three controls with 16
            // steps give 1 + 2 * 16 = 33 points.
            for (int k = 1; k <= steps; ++k)
                _points.push_back(k == steps ? p2 : CentripetalPoint(p0, p1, p2, p3, static_cast<float>(k) / steps));
        }
    }
    _lengths.reserve(_points.size());
    _lengths.push_back(0.0f);
    for (std::size_t i = 1; i < _points.size(); ++i) _lengths.push_back(_lengths.back() + (_points[i] - _points[i - 1]).Length());
}

std::size_t Path::ChordAt(float s) const noexcept
{
    // The chord [i, i + 1] holding s; the last chord for s at the very end.
    const auto it = std::upper_bound(_lengths.begin(), _lengths.end(), s);
    // upper_bound finds the first length greater than s, and the chord starts one before it. With
    // lengths 0, 3, 7, s = 3 gives chord 1, while s = 7 gives 2, which the next line brings back
    // to 1.
    const auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(it - _lengths.begin() - 1, 0));
    // The subtraction is unsigned and would wrap below two points, so callers test Empty() first.
    return std::min(i, _points.size() - 2);
}

Vec2 Path::PointAt(float s) const noexcept
{
    if (Empty()) return _points.empty() ? Vec2{} : _points.front();
    s = std::clamp(s, 0.0f, Length());
    const std::size_t i = ChordAt(s);
    const float chord = _lengths[i + 1] - _lengths[i];
    const float t = chord > 0 ? (s - _lengths[i]) / chord : 0.0f;
    return Vec2::Lerp(_points[i], _points[i + 1], t);
}

Vec2 Path::TangentAt(float s) const noexcept
{
    if (Empty()) return {1.0f, 0.0f};
    const std::size_t i = ChordAt(std::clamp(s, 0.0f, Length()));
    const Vec2 d = _points[i + 1] - _points[i];
    const float length = d.Length();
    return length > 0 ? d / length : Vec2{1.0f, 0.0f};
}

std::vector<Vec2> Path::Spaced(int count) const
{
    std::vector<Vec2> out;
    if (count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    // Dividing by count rather than count - 1 leaves the end out: four points on a path of length
    // 8 lie at 0, 2, 4 and 6.
    for (int i = 0; i < count; ++i) out.push_back(PointAt(Length() * static_cast<float>(i) / static_cast<float>(count)));
    return out;
}

} // namespace Brindlecove::Path
