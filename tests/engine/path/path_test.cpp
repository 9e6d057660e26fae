// SPDX-License-Identifier: MIT
#include "engine/path/path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Brindlecove::Path {
namespace {

// The tests build a Path from control points, as a polyline or a Catmull-Rom curve, and compare
// its answers with geometry worked out by hand. Queries take a distance travelled along the path,
// so expected values come from adding up chord lengths. The tests share nothing but this tolerance
// and the comparison helper below, and each builds its own paths.
constexpr float kEps = 1e-4f;

void ExpectNear(Vec2 a, Vec2 b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

TEST(Path, APolylineIsMeasuredAlongItsCornersAndClampsOutsideDistances)
{
    const std::vector<Vec2> l{{0, 0}, {3, 0}, {3, 4}};
    const Path path(l, Curve::Polyline);
    EXPECT_NEAR(path.Length(), 7.0f, kEps);
    struct Case { float s; Vec2 point; Vec2 tangent; };
    // A distance exactly on a corner takes the direction of the outgoing chord, so at 3 the
    // tangent is already {0, 1}. Distance 5 is 2 units up the second chord, hence {3, 2}; -2 and
    // 99 answer as 0 and 7 do.
    for (const Case& c : {Case{0, {0, 0}, {1, 0}}, Case{1.5f, {1.5f, 0}, {1, 0}}, Case{3, {3, 0}, {0, 1}},
                          Case{5, {3, 2}, {0, 1}}, Case{7, {3, 4}, {0, 1}}, Case{-2, {0, 0}, {1, 0}},
                          Case{99, {3, 4}, {0, 1}}}) {
        SCOPED_TRACE(c.s);
        ExpectNear(path.PointAt(c.s), c.point);
        ExpectNear(path.TangentAt(c.s), c.tangent);
    }
}

TEST(Path, SpacedSamplesAreEvenAndLeaveOutTheEnd)
{
    const std::vector<Vec2> l{{0, 0}, {2, 0}, {2, 2}};
    const auto dots = Path(l, Curve::Polyline).Spaced(8);
    ASSERT_EQ(dots.size(), 8u);
    ExpectNear(dots.front(), {0, 0});
    // Length 4 over 8 samples is a step of 0.5: index 4 lands on the corner at distance 2, and the
    // last sample stops at 3.5, one step short of the end.
    ExpectNear(dots[4], {2, 0});
    ExpectNear(dots.back(), {2, 1.5f});
    EXPECT_TRUE(Path(l, Curve::Polyline).Spaced(0).empty());
}

TEST(Path, ACatmullRomCurvePassesThroughItsControlPointsWithEvenSpacing)
{
    const std::vector<Vec2> c{{0, 0}, {2, 1}, {4, 0}, {6, 2}};
    const Path path(c, Curve::CatmullRom, 32);
    ExpectNear(path.PointAt(0), c.front());
    ExpectNear(path.PointAt(path.Length()), c.back());
    for (const Vec2& control : c) {
        bool passes = false;
        for (const Vec2& p : path.Points()) passes |= (p - control).Length() < kEps;
        EXPECT_TRUE(passes) << control.x << "," << control.y;
    }
    // Longer than the straight chords it bends around, shorter than a loop.
    const float chords = (c[1] - c[0]).Length() + (c[2] - c[1]).Length() + (c[3] - c[2]).Length();
    EXPECT_GT(path.Length(), chords - kEps);
    EXPECT_LT(path.Length(), chords * 1.2f);
    // Evenly spaced by distance: neighbouring samples are one step apart along
    // the curve, so straight-line gaps stay within a hair of the step.
    const auto dots = path.Spaced(40);
    const float step = path.Length() / 40;
    for (std::size_t i = 1; i < dots.size(); ++i) {
        const float gap = (dots[i] - dots[i - 1]).Length();
        // A straight gap cannot exceed the arc it spans, so the step is the upper bound; the 0.9
        // factor leaves room for bends.
        EXPECT_LE(gap, step + kEps);
        EXPECT_GT(gap, step * 0.9f);
    }
    // The tangent is a unit vector along the travel.
    for (float s = 0; s < path.Length(); s += 0.37f) EXPECT_NEAR(path.TangentAt(s).Length(), 1.0f, kEps);
    EXPECT_GT(path.TangentAt(0).x, 0.5f);
}

TEST(Path, DegenerateControlPointsGiveAnEmptyPathThatStillAnswers)
{
    // No points, one point and three copies of one point leave no chord to measure, yet tangent
    // and samples must still be answered.
    for (const std::vector<Vec2>& points :
         {std::vector<Vec2>{}, std::vector<Vec2>{{1, 1}}, std::vector<Vec2>{{1, 1}, {1, 1}, {1, 1}}}) {
        for (const Curve curve : {Curve::Polyline, Curve::CatmullRom}) {
            const Path path(points, curve);
            EXPECT_TRUE(path.Empty());
            EXPECT_EQ(path.Length(), 0.0f);
            EXPECT_EQ(path.TangentAt(0).x, 1.0f);
            EXPECT_EQ(path.Spaced(3).size(), 3u);
        }
    }
    // Repeated points inside a path are dropped, not turned into zero-length chords.
    const std::vector<Vec2> repeated{{0, 0}, {1, 0}, {1, 0}, {2, 0}};
    const Path path(repeated, Curve::CatmullRom);
    // Without the duplicate, three points at x = 0, 1 and 2 remain, so the length is 2.
    EXPECT_NEAR(path.Length(), 2.0f, 1e-3f);
    ExpectNear(path.PointAt(1.5f), {1.5f, 0}, 1e-3f);
}

} // namespace
} // namespace Brindlecove::Path
