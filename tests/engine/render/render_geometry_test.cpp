// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>

#include "engine/render/camera.hpp"
#include "engine/render/color.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/software_raster.hpp"
#include "engine/render/tessellate.hpp"
#include "engine/render/world_draw.hpp"

namespace Brindlecove::Render {
namespace {

// Checks drawing maths against numbers worked out in the test: camera mapping, triangulation,
// polylines, colours, sprite corners, image keys and software rasterising. The camera suite runs
// once per output size in its value list and derives what it expects from the viewport the camera
// reports. Triangulation is judged by comparing two area sums computed in different ways. The
// raster tests own their byte buffers and hand raw pointers into them to the drawing code, then
// compare the bytes, first between band counts and then against a clip rectangle.
struct ViewportCase {
  Size output;
};

class CameraViewport : public ::testing::TestWithParam<ViewportCase> {};

TEST_P(CameraViewport, KeepsTheReferenceAspectAndCentresTheBars) {
  const Size out = GetParam().output;
  OrthoCamera camera;
  // An output of 1024x768 should give a 1024x576 frame: the width is filled, 192 rows are left
  // over and y becomes 96.
  const RectI vp = camera.Viewport(out);
  // The 16:9 frame fills one side completely and is centred on the other.
  EXPECT_TRUE(vp.w == out.width || vp.h == out.height);
  EXPECT_NEAR(static_cast<float>(vp.w) / vp.h, 1920.0f / 1080.0f, 0.01f);
  // An odd remainder cannot be halved in whole pixels: with 3 spare columns and x at 1 the two
  // sides differ by 1, which is still allowed.
  EXPECT_LE(std::abs((out.width - vp.w) - 2 * vp.x), 1);
  EXPECT_LE(std::abs((out.height - vp.h) - 2 * vp.y), 1);

  // Round trip world -> screen -> world, and the visible world maps to the viewport's corners.
  camera.position = {3.0f, -2.0f};
  camera.orthographicSize = 4.0f;
  // With a half height of 4 around (3, -2), y is visible from -6 to 2, so (-7.5, 4.25) lies off
  // screen. The mapping must therefore not clamp to the viewport.
  for (Vec2 p : {Vec2{0, 0}, Vec2{3, -2}, Vec2{-7.5f, 4.25f}}) {
    const Vec2 back = camera.ScreenToWorld(camera.WorldToScreen(p, out), out);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
  }
  const RectF world = camera.VisibleWorld();
  // World y grows upwards, so the top edge is y + h, and it has to land on the viewport's smallest
  // screen y.
  const Vec2 topLeft = camera.WorldToScreen({world.x, world.y + world.h}, out);
  EXPECT_NEAR(topLeft.x, vp.x, 1.0f);
  EXPECT_NEAR(topLeft.y, vp.y, 1.0f);
  const Vec2 refCorner = camera.ReferenceToScreen({1920, 1080}, out);
  EXPECT_NEAR(refCorner.x, vp.x + vp.w, 1.0f);
  EXPECT_NEAR(refCorner.y, vp.y + vp.h, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Outputs, CameraViewport,
                         ::testing::Values(ViewportCase{{1920, 1080}}, ViewportCase{{1280, 720}},
                                           ViewportCase{{1024, 768}}, ViewportCase{{2560, 1080}},
                                           ViewportCase{{720, 1280}}, ViewportCase{{641, 359}}));

TEST(Camera, WorldYPointsUpOnScreenYDown) {
  OrthoCamera camera;
  const Size out{1920, 1080};
  const Vec2 above = camera.WorldToScreen({0, 1}, out);
  const Vec2 centre = camera.WorldToScreen({0, 0}, out);
  EXPECT_LT(above.y, centre.y);
  EXPECT_FLOAT_EQ(centre.y - above.y, camera.PixelsPerUnit(out));
  EXPECT_FLOAT_EQ(camera.PixelsPerUnit(out), 1080.0f / (2 * camera.orthographicSize));
}

float AreaOf(std::span<const Vec2> p, const std::vector<int>& indices) {
  float area = 0;
  for (std::size_t i = 0; i < indices.size(); i += 3) {
    // Taking the absolute value per triangle makes winding irrelevant, and overlapping triangles
    // add to the sum instead of cancelling. The indices must come in threes, or the last step
    // would read past the end; the size assertion in the test ensures that before this is called.
    area += std::fabs(Cross(p[indices[i + 1]] - p[indices[i]], p[indices[i + 2]] - p[indices[i]])) * 0.5f;
  }
  return area;
}

float ShoelaceArea(std::span<const Vec2> p) {
  float a = 0;
  // Here j trails i by one and starts at the last point, which closes the outline. The 4x3
  // rectangle sums to 24 and halves to 12; listed clockwise it sums to -24, hence the absolute
  // value on return.
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += Cross(p[j], p[i]);
  return std::fabs(a) * 0.5f;
}

TEST(Triangulate, CoversConvexConcaveAndClockwiseOutlinesExactly) {
  const std::vector<std::vector<Vec2>> polygons{
      {{0, 0}, {4, 0}, {4, 3}, {0, 3}},                          // convex
      {{0, 0}, {0, 3}, {4, 3}, {4, 0}},                          // clockwise
      {{0, 0}, {6, 0}, {6, 6}, {3, 2}, {0, 6}},                  // concave (arrow)
      {{0, 0}, {5, 0}, {5, 1}, {1, 1}, {1, 4}, {5, 4}, {5, 5}, {0, 5}},  // C shape
  };
  for (const auto& polygon : polygons) {
    const auto indices = Triangulate(polygon);
    // A simple outline of n points splits into n - 2 triangles, so the C shape with 8 points needs
    // 18 indices. The assertion stops the test before the area sum walks a list of the wrong
    // length.
    ASSERT_EQ(indices.size(), (polygon.size() - 2) * 3);
    EXPECT_NEAR(AreaOf(polygon, indices), ShoelaceArea(polygon), 1e-3f);
  }
  EXPECT_TRUE(Triangulate(std::vector<Vec2>{{0, 0}, {1, 1}}).empty());
  // Three points on one line enclose no area, so they must yield no triangle even though the point
  // count is sufficient.
  EXPECT_TRUE(Triangulate(std::vector<Vec2>{{0, 0}, {1, 1}, {2, 2}}).empty());
}

TEST(Polyline, IsWidthWideAndBlendsEndColours) {
  Mesh mesh;
  const std::vector<Vec2> points{{0, 0}, {10, 0}, {10, 10}};
  const Color start{1, 0, 0, 1}, end{0, 0, 1, 1};
  AppendPolyline(mesh, points, 2.0f, start, end, false);
  // Both segments share the vertex pair at the corner: 3 points give 6 vertices, and 2 segments of
  // two triangles give 12 indices. Vertex 2 is thus the first one of the middle point, 10 of 20
  // units along.
  ASSERT_EQ(mesh.vertices.size(), points.size() * 2);
  EXPECT_EQ(mesh.indices.size(), (points.size() - 1) * 6);
  // Each end pair straddles its point by half the width.
  EXPECT_NEAR((mesh.vertices[0].position - mesh.vertices[1].position).Length(), 2.0f, 1e-4f);
  EXPECT_EQ(mesh.vertices.front().color, start);
  EXPECT_EQ(mesh.vertices.back().color, end);
  // The middle point is half way along the length.
  EXPECT_NEAR(mesh.vertices[2].color.r, 0.5f, 1e-4f);
}

TEST(Color, ParsesHexAndNamesAndRejectsTheRest) {
  EXPECT_EQ(ParseColor("#FF8000"), ColorFromBytes(255, 128, 0));
  EXPECT_EQ(ParseColor("#ff800080"), ColorFromBytes(255, 128, 0, 128));
  EXPECT_EQ(ParseColor("Red"), ColorFromBytes(255, 0, 0));
  EXPECT_EQ(ParseColor("green"), ColorFromBytes(0, 128, 0));
  // The digit counts 0, 5 and 7 fit neither accepted hex form, while "#GG0000" has the right
  // length but holds letters that are not hex digits.
  for (const char* bad : {"", "#", "#12345", "#GG0000", "notacolour", "#1234567"}) {
    EXPECT_FALSE(ParseColor(bad).has_value()) << bad;
  }
}

TEST(SpriteCorners, FollowPivotRotationAndScale) {
  SpritePose pose;
  pose.position = {10, 20};
  pose.pivot = {0, 0};
  pose.scale = {2, 1};
  pose.rotation = 90;
  // The corners run top-left, top-right, bottom-right, bottom-left. Scaled, the top-left is (0, 1)
  // from the pivot; a quarter turn takes it to (-1, 0), so its x ends at 9.
  const auto c = SpriteCorners({1, 1}, pose);
  // Bottom-left stays on the pivot; after a quarter turn the 2-wide side points up.
  EXPECT_NEAR(c[3].x, 10, 1e-5f);
  EXPECT_NEAR(c[3].y, 20, 1e-5f);
  EXPECT_NEAR(c[2].x, 10, 1e-5f);
  EXPECT_NEAR(c[2].y, 22, 1e-5f);
  EXPECT_NEAR(c[0].x, 9, 1e-5f);
}

TEST(ImageStoreKeys, AcceptOnlyPlainRelativeNames) {
  for (const char* good : {"door", "level1/door_knock", "ui/btn-ok.v2"}) EXPECT_TRUE(ImageStore::IsValidKey(good)) << good;
  // Empty, "." and ".." segments are refused wherever they stand, which also rules out a leading
  // or trailing slash. A dot within a name, as in "btn-ok.v2", stays legal.
  for (const char* bad : {"", "/etc/passwd", "../secret", "a/../../b", "a//b", "a/./b", "dir/", "a b", "a\\b", "c:x"}) {
    EXPECT_FALSE(ImageStore::IsValidKey(bad)) << bad;
  }
}

}  // namespace
}  // namespace Brindlecove::Render

namespace Brindlecove::Render {
namespace {

// Banded drawing on worker threads must give the very picture drawing in
// one go gives, whatever the quads straddle.
TEST(QuadBatch, BandsOnWorkerThreadsDrawTheSamePictureAsOneThread) {
  const Size size{640, 360};
  std::vector<std::uint8_t> texture(16 * 16 * 4);
  // The pattern also varies the alpha bytes, so the quads blend with what lies below and a changed
  // drawing order would alter the picture.
  for (std::size_t i = 0; i < texture.size(); ++i) texture[i] = static_cast<std::uint8_t>((i * 37) % 256);
  const auto texels = Detail::Premultiply(texture.data(), 16 * 16);
  auto draw = [&](int bands) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4, 30);
    Detail::QuadBatch batch;
    // The seed restarts in each call, so every band count receives the same commands.
    std::uint32_t seed = 7;
    auto next = [&seed] {
      seed = seed * 1664525u + 1013904223u;
      // Dropping 8 bits leaves 24, which a float holds exactly, so the result is at least 0 and
      // stays below 1.
      return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    for (int i = 0; i < 60; ++i) {
      const Vec2 c{next() * 640, next() * 360};
      const float r = 20 + next() * 150, angle = next() * 6.28f;
      Detail::QuadCommand q;
      q.texture = {texels.data(), {16, 16}};
      // The corners go round the rectangle in the same order as the uv values below; r = 100 gives
      // a 200x120 quad before rotation. Sizes like that cross band borders.
      for (int k = 0; k < 4; ++k) q.corners[k] = c + Rotate({k == 0 || k == 3 ? -r : r, k < 2 ? -r * 0.6f : r * 0.6f}, angle);
      q.uv[0] = {0, 0}; q.uv[1] = {1, 0}; q.uv[2] = {1, 1}; q.uv[3] = {0, 1};
      q.tint = Color{1, next(), 1, 0.4f + 0.6f * next()};
      q.clip = {10, 5, 620, 340};
      batch.Add(q);
      Detail::TriangleCommand t;
      for (int k = 0; k < 3; ++k) t.points[k] = {next() * 640, next() * 360};
      t.colors[0] = Color{1, 0, 0, 0.5f}; t.colors[1] = Color{0, 1, 0, 1}; t.colors[2] = Color{0, 0, 1, 0.8f};
      t.clip = q.clip;
      batch.Add(t);
    }
    // The batch holds raw pointers to the texels and the target, so both must outlive this call,
    // and the bands must be finished when it returns because the pixels are handed back next.
    batch.Flush({pixels.data(), size.width * 4, size, {0, 0, size.width, size.height}}, bands);
    return pixels;
  };
  const auto serial = draw(1);
  EXPECT_EQ(draw(3), serial);
  EXPECT_EQ(draw(7), serial);
  // And something was drawn at all.
  EXPECT_NE(serial, std::vector<std::uint8_t>(serial.size(), 30));
}

}  // namespace
}  // namespace Brindlecove::Render

namespace Brindlecove::Render {
namespace {

TEST(SoftwareRaster, DegenerateAndRunawayGeometryDrawsNothingOutsideTheClip) {
  const Size size{64, 64};
  std::vector<std::uint8_t> pixels(64 * 64 * 4, 0);
  const Detail::RasterTarget target{pixels.data(), 64 * 4, size, {8, 8, 48, 48}};
  const std::vector<std::uint8_t> white(4, 255);
  const auto texels = Detail::Premultiply(white.data(), 1);
  const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Vec2 runaway[4] = {{-1e12f, -1e12f}, {1e12f, -1e12f}, {1e12f, 1e12f}, {-1e12f, 1e12f}};
  const Vec2 broken[4] = {{nan, 0}, {10, 0}, {10, 10}, {0, inf}};
  // These corners lie on one diagonal that runs through the clip, so it is the missing area, not
  // clipping, that must keep the quad from drawing.
  const Vec2 flat[4] = {{0, 0}, {10, 10}, {20, 20}, {30, 30}};
  Detail::RasterQuad(target, {texels.data(), {1, 1}}, broken, uv, kWhite);
  Detail::RasterQuad(target, {texels.data(), {1, 1}}, flat, uv, kWhite);
  // Products of these coordinates reach 1e40, beyond the largest float of about 3.4e38, so an edge
  // calculation done in floats would overflow.
  const Vec2 thin[3] = {{-1e20f, 0}, {1e20f, 1}, {0, 1e20f}};
  const Color colors[3] = {kWhite, kWhite, kWhite};
  Detail::RasterTriangle(target, thin, colors);
  // This must come before the huge quad, which fills the clip and would hide stray pixels from the
  // calls above.
  EXPECT_EQ(pixels, std::vector<std::uint8_t>(pixels.size(), 0)) << "only the huge quad below may draw";
  Detail::RasterQuad(target, {texels.data(), {1, 1}}, runaway, uv, kWhite);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const bool inClip = x >= 8 && x < 56 && y >= 8 && y < 56;
      // The clip starts at 8 and is 48 wide, so column 55 is the last one drawn and 56 must still
      // be 0.
      ASSERT_EQ(pixels[(y * 64 + x) * 4 + 3], inClip ? 255 : 0) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace Brindlecove::Render
