// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/world_draw.hpp"
#include "reference_check.hpp"
#include "reference_scene.hpp"

namespace Brindlecove::Render {
namespace {

// Renders small scenes through an offscreen renderer, reads the pixels back and compares chosen
// points with colours worked out by hand, or the whole frame with a stored picture. Points given
// in world units pass through the camera to find the pixel to probe. The image store tests first
// write their own files below the output directory, then load them by key and examine the
// resulting sprites, down to single texels on the shared pages. Each test creates its own
// renderer, so no drawing state carries over.
const std::filesystem::path kArt = BC_TEST_ART_DIR;
const std::filesystem::path kOutputDir = BC_OUTPUT_DIR;

// Fractions are cut off, so (96.9, 25) reads column 96. The point has to lie inside the image. The
// bytes are copied out, so the result does not depend on the image staying alive.
std::array<std::uint8_t, 4> PixelAt(const Image& image, Vec2 p) {
  const std::uint8_t* px = image.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
  return {px[0], px[1], px[2], px[3]};
}

void ExpectNear(std::array<std::uint8_t, 4> actual, Color expected, int tolerance, const char* what) {
  // The expected colour is turned into bytes first, so the tolerance counts steps of 1/255, and it
  // applies to alpha as well.
  const std::array<std::uint8_t, 4> e{ToByte(expected.r), ToByte(expected.g), ToByte(expected.b), ToByte(expected.a)};
  for (int c = 0; c < 4; ++c) EXPECT_NEAR(actual[c], e[c], tolerance) << what << " channel " << c;
}

// The committed picture is the contract: a change to any drawing path shows here.
TEST(OffscreenRender, ReferenceSceneMatchesTheCommittedPicture) {
  auto renderer = Renderer::CreateOffscreen({640, 360});
  EXPECT_TRUE(renderer->IsOffscreen());
  DrawReferenceScene(*renderer, kArt);
  Testing::ExpectMatchesReference(renderer->ReadPixels(), "reference_scene.png");
}

// An 8x8 image of four solid quadrants tells where each corner landed; the
// quadrants are 4 texels wide so filtering cannot blend their centres.
Sprite Quadrants(Renderer& renderer) {
  Image img;
  img.size = {8, 8};
  const std::uint8_t colours[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Integer division picks the quadrant: x = 5, y = 2 gives 0 * 2 + 1, which is green. Pixels
      // are appended, so the loops must go row by row from the top.
      const auto& c = colours[(y / 4) * 2 + x / 4];  // top: red, green; bottom: blue, yellow
      img.rgba.insert(img.rgba.end(), c, c + 4);
    }
  }
  // 8 texels at 8/3 texels per unit make a sprite 3 units wide.
  return {renderer.CreateTexture(img), 8.0f / 3.0f, {0, 0, 1, 1}};  // 3x3 world units
}

struct FlipCase {
  bool flipX, flipY;
  Color topLeft;
};

class SpriteFlip : public ::testing::TestWithParam<FlipCase> {};

TEST_P(SpriteFlip, MirrorsTheImageAboutItsPivot) {
  auto renderer = Renderer::CreateOffscreen({1920, 1080});
  OrthoCamera camera;
  renderer->Clear(kBlack);
  const Sprite sprite = Quadrants(*renderer);
  SpritePose pose{.position = {1, 1}, .pivot = {0, 0}, .flipX = GetParam().flipX, .flipY = GetParam().flipY};
  DrawSprite(*renderer, camera, sprite, pose);
  const Image out = renderer->ReadPixels();
  const Size size = out.size;
  // With pivot (0,0) at (1,1) the sprite spans world (1..4, 1..4); its top-left quadrant centres at (1.75, 3.25).
  ExpectNear(PixelAt(out, camera.WorldToScreen({1.75f, 3.25f}, size)), GetParam().topLeft, 2, "top-left");
  // A flip must swap the picture within the same square. If it swung the sprite over to the other
  // side of the pivot, it would cover x from -2 to 1 and colour this point.
  ExpectNear(PixelAt(out, camera.WorldToScreen({0.5f, 2.0f}, size)), kBlack, 0, "left of the pivot");
}

// The expected colour is the quadrant that moves to the top left: green comes from the right, blue
// from below, and yellow from the opposite corner when both flips apply.
INSTANTIATE_TEST_SUITE_P(Flips, SpriteFlip,
                         ::testing::Values(FlipCase{false, false, {1, 0, 0, 1}}, FlipCase{true, false, {0, 1, 0, 1}},
                                           FlipCase{false, true, {0, 0, 1, 1}}, FlipCase{true, true, {1, 1, 0, 1}}));

TEST(OffscreenRender, SpriteAlphaAndFadeBlendOverWhatIsBelow) {
  auto renderer = Renderer::CreateOffscreen({320, 180});
  OrthoCamera camera;
  const Color background{0.2f, 0.4f, 0.6f, 1};
  renderer->Clear(background);
  Image white;
  white.size = {1, 1};
  white.rgba = {255, 255, 255, 255};
  // One texel at a quarter texel per unit makes a sprite 4 units wide, large enough to cover the
  // world origin but not the corner pixel probed last.
  const Sprite sprite{renderer->CreateTexture(white), 1.0f / 4.0f, {0, 0, 1, 1}};
  const Color tint{1, 0, 0, 0.25f};
  DrawSprite(*renderer, camera, sprite, {.position = {0, 0}, .color = tint});
  const Color fade{0, 0, 0, 0.5f};
  renderer->DrawFade(fade);
  const Image out = renderer->ReadPixels();
  // Source-over with straight alpha. Red under the sprite goes from 0.2 to 0.4 with the tint and
  // then to 0.2 with the fade; away from the sprite it goes straight from 0.2 to 0.1. The fade is
  // drawn last, so it must be applied last here too.
  auto blend = [](Color dst, Color src) { return Lerp(dst, WithAlpha(src, 1), src.a); };
  ExpectNear(PixelAt(out, camera.WorldToScreen({0, 0}, out.size)), WithAlpha(blend(blend(background, tint), fade), 1), 3,
             "sprite");
  ExpectNear(PixelAt(out, {2, 2}), WithAlpha(blend(background, fade), 1), 3, "outside");
}

TEST(OffscreenRender, MaskKeepsContentOnlyInsideTheMaskShape) {
  auto renderer = Renderer::CreateOffscreen({400, 300});
  renderer->Clear(kBlack);
  // The order is fixed: content first, then the shape that cuts it, then the end of the mask,
  // which puts the result on the frame.
  renderer->BeginMaskedContent();
  EXPECT_TRUE(renderer->InMask());
  renderer->FillRect({0, 0, 400, 300}, Color{0, 1, 0, 1});
  renderer->BeginMaskShape();
  const std::vector<Vec2> diamond{{200, 50}, {350, 150}, {200, 250}, {50, 150}};
  renderer->FillPolygon(diamond, kWhite);
  renderer->EndMask();
  EXPECT_FALSE(renderer->InMask());
  const Image out = renderer->ReadPixels();
  ExpectNear(PixelAt(out, {200, 150}), Color{0, 1, 0, 1}, 0, "centre of the mask");
  // The diamond reaches 150 pixels sideways and 100 up and down from (200, 150). For (60, 60) the
  // shares are 140/150 + 90/100, well over 1, so a mask that used the bounding box would show
  // green here.
  ExpectNear(PixelAt(out, {60, 60}), kBlack, 0, "outside the diamond, inside its bounding box");
  ExpectNear(PixelAt(out, {390, 290}), kBlack, 0, "outside the bounding box");
  // With no mask open, both calls must throw and not quietly change the state.
  EXPECT_THROW(renderer->EndMask(), std::logic_error);
  EXPECT_THROW(renderer->BeginMaskShape(), std::logic_error);
}

TEST(OffscreenRender, BlurPanelSoftensAnEdgeOnlyInsideThePanel) {
  auto renderer = Renderer::CreateOffscreen({200, 100});
  renderer->Clear(kBlack);
  renderer->FillRect({100, 0, 100, 100}, kWhite);
  // The panel covers columns 50 to 149 and rows 0 to 49, so the probes in row 25 are inside it and
  // those in row 75 are below it.
  renderer->DrawBlurPanel({50, 0, 100, 50}, 12, kClear);
  const Image out = renderer->ReadPixels();
  // Inside the panel the hard edge at x = 100 becomes a ramp.
  const int nearEdgeLeft = PixelAt(out, {96, 25})[0];
  const int nearEdgeRight = PixelAt(out, {103, 25})[0];
  // Without blur these pixels would be exactly 0 and 255, so both limits fail if the panel does
  // nothing. The comparison after them makes sure the ramp still rises from black to white.
  EXPECT_GT(nearEdgeLeft, 20);
  EXPECT_LT(nearEdgeRight, 235);
  EXPECT_LT(nearEdgeLeft, nearEdgeRight);
  // Below the panel the edge stays hard.
  EXPECT_EQ(PixelAt(out, {96, 75})[0], 0);
  EXPECT_EQ(PixelAt(out, {103, 75})[0], 255);
}

// The pixels a sprite's uv covers on its texture, as the offscreen renderer holds them (premultiplied).
Size TexelExtent(const Sprite& sprite) {
  // The uv rectangle holds fractions of the page, so multiplying by the page size gives texels
  // back; rounding absorbs the float error that plain truncation could turn into one texel less.
  const Size page = sprite.texture->GetSize();
  return {static_cast<int>(std::lround(sprite.uv.w * page.width)), static_cast<int>(std::lround(sprite.uv.h * page.height))};
}

TEST(ImageStoreLoad, LoadsSvgAndPngByKeyAndCachesThem) {
  auto renderer = Renderer::CreateOffscreen({64, 64});
  const auto dir = kOutputDir / "image_store";
  std::filesystem::create_directories(dir / "sub");
  Image img;
  img.size = {3, 2};
  img.rgba.assign(3 * 2 * 4, 200);
  ASSERT_TRUE(SavePng(img, dir / "sub" / "tile.png"));
  // Without the overwrite option the copy throws when an earlier run has left the file in place.
  std::filesystem::copy_file(kArt / "badge.svg", dir / "badge.svg", std::filesystem::copy_options::overwrite_existing);

  // The factor 2 affects the SVG but not the PNG, which must keep its 3x2 texels. For the SVG, 256
  // texels at 200 per unit give the same 1.28 units as 128 at 100.
  ImageStore store(*renderer, dir, 2.0f);
  const Sprite tile = store.Get("sub/tile");
  ASSERT_TRUE(tile);
  EXPECT_EQ(TexelExtent(tile), (Size{3, 2}));
  EXPECT_EQ(store.Get("sub/tile").texture, tile.texture);
  const Sprite svg = store.Get("badge");
  ASSERT_TRUE(svg);
  // Rasterised at twice its 128 px, with pixels per unit doubled so its world size stays.
  EXPECT_EQ(TexelExtent(svg), (Size{256, 256}));
  EXPECT_FLOAT_EQ(svg.WorldSize().x, 1.28f);
  EXPECT_FALSE(store.Get("missing"));
  // This path leads back to a file that does exist, so the result is empty because of the key's
  // form and not because nothing was found.
  EXPECT_FALSE(store.Get("../image_store/badge"));
}

// Small images share a page, each where its uv says, with its edge repeated
// one pixel around it; an image too large for a page keeps a texture of its own.
TEST(ImageStoreLoad, PacksSmallImagesOntoSharedPages) {
  auto renderer = Renderer::CreateOffscreen({64, 64});
  const auto dir = kOutputDir / "image_pages";
  std::filesystem::create_directories(dir);
  struct Made {
    std::string key;
    Size size;
  };
  std::vector<Made> made;
  // Enough 200 px images to need a second page, and odd small ones between.
  for (int i = 0; i < 14; ++i) made.push_back({"p" + std::to_string(i), i % 3 == 2 ? Size{5, 7} : Size{200, 120 + i}});
  // The height is just 20, so exceeding the limit in one direction must be enough to get a
  // separate texture.
  made.push_back({"big", {ImageStore::kLargestShared + 1, 20}});
  auto pixel = [](int i, int x, int y) {
    // The first byte identifies the image and reaches 17 * 14 + 7 = 245 at most, so it never
    // wraps. The other two give the position, and full alpha means premultiplying leaves the bytes
    // unchanged for the comparison below.
    return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(17 * i + 7), static_cast<std::uint8_t>(x % 251),
                                       static_cast<std::uint8_t>(y % 251), 255};
  };
  for (std::size_t i = 0; i < made.size(); ++i) {
    Image img;
    img.size = made[i].size;
    for (int y = 0; y < img.size.height; ++y)
      for (int x = 0; x < img.size.width; ++x) {
        const auto p = pixel(static_cast<int>(i), x, y);
        img.rgba.insert(img.rgba.end(), p.begin(), p.end());
      }
    ASSERT_TRUE(SavePng(img, dir / (made[i].key + ".png")));
  }

  ImageStore store(*renderer, dir);
  std::set<const Texture*> pages;
  std::vector<std::pair<const Texture*, RectI>> placed;
  for (std::size_t i = 0; i < made.size(); ++i) {
    const Sprite sprite = store.Get(made[i].key);
    ASSERT_TRUE(sprite) << made[i].key;
    EXPECT_EQ(TexelExtent(sprite), made[i].size) << made[i].key;
    EXPECT_FLOAT_EQ(sprite.WorldSize().x, made[i].size.width / 100.0f) << made[i].key;
    const Size page = sprite.texture->GetSize();
    if (made[i].key == "big") {
      EXPECT_EQ(page, made[i].size);
      continue;
    }
    EXPECT_EQ(page, (Size{ImageStore::kPageSize, ImageStore::kPageSize}));
    pages.insert(sprite.texture.get());
    const RectI r{static_cast<int>(std::lround(sprite.uv.x * page.width)),
                  static_cast<int>(std::lround(sprite.uv.y * page.height)), made[i].size.width, made[i].size.height};
    // One texel must remain free on every side of the image for its repeated edge.
    ASSERT_GE(r.x, 1);
    ASSERT_GE(r.y, 1);
    ASSERT_LE(r.x + r.w + 1, page.width);
    ASSERT_LE(r.y + r.h + 1, page.height);
    // Borders included, no two images on one page overlap.
    for (const auto& [texture, o] : placed) {
      if (texture != sprite.texture.get()) continue;
      // Both rectangles are grown by one texel and must be apart along at least one axis. An image
      // at x = 1 that is 200 wide ends its border at 202, so a neighbour on its right may start at
      // 203 at the earliest.
      EXPECT_TRUE(r.x + r.w + 1 <= o.x - 1 || o.x + o.w + 1 <= r.x - 1 || r.y + r.h + 1 <= o.y - 1 ||
                  o.y + o.h + 1 <= r.y - 1)
          << made[i].key;
    }
    placed.emplace_back(sprite.texture.get(), r);
    const auto& texels = *sprite.texture->Texels();
    auto texel = [&](int x, int y) {
      // Texels are stored row by row with red in the lowest byte and alpha in the highest, so the
      // shifts restore the order that the pixel function uses.
      const std::uint32_t t = texels[static_cast<std::size_t>(y) * page.width + x];
      return std::array<std::uint8_t, 4>{static_cast<std::uint8_t>(t), static_cast<std::uint8_t>(t >> 8),
                                         static_cast<std::uint8_t>(t >> 16), static_cast<std::uint8_t>(t >> 24)};
    };
    const int last = made[i].size.width - 1, bottom = made[i].size.height - 1;
    EXPECT_EQ(texel(r.x + 3 % made[i].size.width, r.y + 2), pixel(static_cast<int>(i), 3 % made[i].size.width, 2));
    EXPECT_EQ(texel(r.x - 1, r.y - 1), pixel(static_cast<int>(i), 0, 0)) << "border repeats the corner";
    EXPECT_EQ(texel(r.x + last + 1, r.y + bottom), pixel(static_cast<int>(i), last, bottom)) << "right border";
    EXPECT_EQ(texel(r.x, r.y + bottom + 1), pixel(static_cast<int>(i), 0, bottom)) << "bottom border";
  }
  // Ten of the fourteen images are large, since i % 3 is 2 for 2, 5, 8 and 11. With borders each
  // takes 202 columns, so two fit side by side, and four such rows need 123 + 126 + 129 + 132 =
  // 510 of the 512 rows.
  EXPECT_EQ(pages.size(), 2u) << "eight 200x130 images fill a 512 px page, two more spill onto a second";
}

}  // namespace
}  // namespace Brindlecove::Render
