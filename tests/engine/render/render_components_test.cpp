// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "component_scene.hpp"
#include "reference_check.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_mask.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/rich_text.hpp"
#include "engine/render/text_renderer.hpp"

namespace Brindlecove::Render {
namespace {

// Checks the render system from the outside: each test builds objects in an engine, draws a frame
// and then looks at pixels, at the draw order or at the text layout. RenderPass holds the whole
// chain, from a hand-moved clock through the engine to an offscreen renderer, and its Draw method
// runs one frame and returns the picture. The system converts between world and screen, so the
// tests can state their points in world units. At the default 640 x 360 output one unit is about
// 33 pixels.
const std::filesystem::path kArt = BC_TEST_ART_DIR;

class RenderPass : public ::testing::Test {
 protected:
  explicit RenderPass(Size size = {640, 360})
      : renderer(Renderer::CreateOffscreen(size)), images(*renderer, kArt), system(engine, *renderer, images, fonts) {}

  // The system was built on the engine, so the tick itself renders and no test here calls the
  // system's own render method. Changes made to components after a Draw show up in the next one.
  Image Draw() {
    clock.Advance(1.0 / 60);
    engine.Tick();
    return renderer->ReadPixels();
  }
  // Looks up the pixel under a world point as the system's camera sees it. The point has to be in
  // view, since nothing here checks the bounds. The bytes are returned as a copy and stay valid
  // after the image is gone.
  std::array<std::uint8_t, 4> At(const Image& image, Vec2 world) const {
    const Vec2 s = system.WorldToScreen(world);
    const auto* p = image.Pixel(static_cast<int>(s.x), static_cast<int>(s.y));
    return {p[0], p[1], p[2], p[3]};
  }
  // A one-colour sprite of `w` x `h` world units.
  Sprite Solid(std::uint8_t r, std::uint8_t g, std::uint8_t b, float w = 2, float h = 2) {
    Image img;
    img.size = {8, 8};
    for (int i = 0; i < 64; ++i) img.rgba.insert(img.rgba.end(), {r, g, b, 255});
    (void)h;
    // The texture is 8 texels wide, so 8 / w texels per unit make it w units wide: w = 4 gives 2
    // texels per unit and a sprite reaching 2 units either side of its centre.
    return {renderer->CreateTexture(img), 8.0f / w, {0, 0, 1, 1}};
  }
  SpriteRenderer& AddSprite(const char* name, Vec2 position, Sprite sprite) {
    auto& object = engine.CreateObject(name);
    object.GetTransform().SetPosition(position);
    auto& s = object.AddComponent<SpriteRenderer>();
    s.SetSprite(std::move(sprite));
    return s;
  }

  // Members are built in this order and destroyed in reverse. The engine needs the clock, the
  // images need the renderer, and the system needs all of them, so it stays last.
  Core::ManualClock clock;
  Core::Engine engine{clock};
  std::unique_ptr<Renderer> renderer;
  ImageStore images;
  FontLibrary fonts;
  RenderSystem system;
};

TEST_F(RenderPass, ComponentSceneMatchesTheCommittedPicture) {
  engine.Scenes().Register("Reference", BuildComponentScene);
  engine.Scenes().LoadScene("Reference");
  Testing::ExpectMatchesReference(Draw(), "component_scene.png");
}

TEST_F(RenderPass, SortingLayerThenOrderDecideWhatIsOnTop) {
  auto& red = AddSprite("red", {0, 0}, Solid(255, 0, 0));
  auto& blue = AddSprite("blue", {0.5f, 0}, Solid(0, 0, 255));
  // Red covers x from -1 to 1 and blue from -0.5 to 1.5, so this point lies in both and shows
  // whichever was drawn last.
  const Vec2 overlap{0.25f, 0};
  struct Case {
    int redLayer, redOrder, blueLayer, blueOrder;
    bool redOnTop;
  };
  for (const Case c : {Case{0, 0, 0, 0, false},  // tie: tree order, the later one on top
                       Case{0, 5, 0, 1, true}, Case{0, 1, 0, 5, false}, Case{1, -9, 0, 9, true},
                       Case{0, 9, 1, -9, false}}) {
    red.sortingLayer = c.redLayer;
    red.sortingOrder = c.redOrder;
    blue.sortingLayer = c.blueLayer;
    blue.sortingOrder = c.blueOrder;
    const auto px = At(Draw(), overlap);
    EXPECT_EQ(px[0] > 200, c.redOnTop) << c.redLayer << "/" << c.redOrder << " vs " << c.blueLayer << "/" << c.blueOrder;
    EXPECT_EQ(px[2] > 200, !c.redOnTop);
    // The list runs from bottom to top, so its back is the renderer that owns the overlap pixel.
    ASSERT_EQ(system.DrawOrder().size(), 2u);
    EXPECT_EQ(system.DrawOrder().back(), c.redOnTop ? static_cast<RendererComponent*>(&red) : &blue);
  }
  // The last case left blue on top, so red can show at the overlap only if the disabled renderer
  // is skipped. Deactivating red's whole object must drop its renderer as well.
  blue.SetEnabled(false);
  EXPECT_GT(At(Draw(), overlap)[0], 200);
  red.GetGameObject().SetActive(false);
  const Image empty = Draw();
  EXPECT_EQ(At(empty, overlap), At(empty, {-8, -4}));  // only background left
  EXPECT_TRUE(system.DrawOrder().empty());
}

TEST_F(RenderPass, SpriteMaskClipsOnlyTheRenderersThatAskForIt) {
  auto& window = engine.CreateObject("window");
  auto& mask = window.AddComponent<SpriteMask>();
  // The mask reaches 0.5 units from the centre and the green sprite 2, so the probe at x = 0.9
  // lies on the sprite but outside the mask.
  mask.size = {1, 1};
  auto& insideObject = window.CreateChild("inside");
  auto& inside = insideObject.AddComponent<SpriteRenderer>();
  inside.SetSprite(Solid(0, 255, 0, 4));
  inside.maskInteraction = MaskInteraction::VisibleInsideMask;
  auto& free = AddSprite("free", {3, 0}, Solid(255, 0, 0, 4));
  const Image out = Draw();
  EXPECT_GT(At(out, {0, 0})[1], 200);       // inside the mask
  EXPECT_LT(At(out, {0.9f, 0.0f})[1], 100);  // the green sprite reaches here, the mask does not
  EXPECT_GT(At(out, {3.0f, 1.5f})[0], 200);  // unmasked sprite outside the mask's area
  // An explicit mask elsewhere overrides the parent's.
  auto& other = engine.CreateObject("other");
  // This mask covers x from -2 to -1, still within the green sprite. The origin must now go dark
  // and x = -1.4 turn green, the reverse of what the parent's mask would give.
  other.GetTransform().SetPosition({-1.5f, 0});
  auto& otherMask = other.AddComponent<SpriteMask>();
  otherMask.size = {1, 1};
  inside.mask = Core::Handle<SpriteMask>(&otherMask);
  const Image moved = Draw();
  EXPECT_LT(At(moved, {0, 0})[1], 100);
  EXPECT_GT(At(moved, {-1.4f, 0})[1], 200);
  (void)free;
}

TEST_F(RenderPass, PickingAgreesWithTheDrawnPixelsOfARotatedSprite) {
  auto& sprite = AddSprite("tilted", {1, -1}, Solid(255, 255, 255, 3));
  sprite.GetTransform().SetRotation(35);
  sprite.GetTransform().SetLocalScale({1.5f, 0.5f});
  // A pivot off the centre, with a turn and an uneven scale, makes picking and drawing disagree if
  // either applies them in another order.
  sprite.pivot = {0.2f, 0.7f};
  const Image out = Draw();
  int checked = 0;
  for (float x = -3; x <= 5; x += 0.23f) {
    for (float y = -4; y <= 2; y += 0.19f) {
      const bool inside = sprite.ContainsPoint({x, y});
      // Points within 0.05 units of an edge, under two pixels here, are left out: rounding to a
      // pixel may put them on the other side from the exact test.
      const bool nearEdge = sprite.ContainsPoint({x + 0.05f, y}) != inside || sprite.ContainsPoint({x, y + 0.05f}) != inside ||
                            sprite.ContainsPoint({x - 0.05f, y}) != inside || sprite.ContainsPoint({x, y - 0.05f}) != inside;
      if (nearEdge) continue;
      EXPECT_EQ(At(out, {x, y})[0] > 200, inside) << x << "," << y;
      ++checked;
    }
  }
  // The grid has about 35 x 32 = 1120 points. This floor keeps the test from passing because
  // nearly all were skipped.
  EXPECT_GT(checked, 500);
}

TEST_F(RenderPass, TextLinksAreHitInWorldSpaceFollowingRotation) {
  auto& object = engine.CreateObject("note");
  object.GetTransform().SetPosition({2, 1});
  auto& text = object.AddComponent<TextRenderer>();
  text.fontSize = 0.5f;
  text.horizontalAlignment = HorizontalAlign::Center;
  text.verticalAlignment = VerticalAlign::Middle;
  text.SetText("<link=door>WWWWWWWW</link>");
  EXPECT_FALSE(text.LinkAt({2, 1}).has_value());  // nothing laid out before the first draw
  (void)Draw();
  // With a font size of 0.5 this is 1.5 units: inside the centred line when measured along it, but
  // well clear of a single line's height when measured across it.
  const float along = text.fontSize * 3;  // well inside eight wide letters from the centre
  EXPECT_EQ(text.LinkAt({2, 1}), std::optional<std::string>("door"));
  EXPECT_EQ(text.LinkAt({2 + along, 1}), std::optional<std::string>("door"));
  EXPECT_FALSE(text.LinkAt({2, 1 + along}).has_value());
  // A quarter turn stands the line upright, so the two probe points must swap their answers.
  object.GetTransform().SetRotation(90);
  (void)Draw();
  EXPECT_FALSE(text.LinkAt({2 + along, 1}).has_value());
  EXPECT_EQ(text.LinkAt({2, 1 + along}), std::optional<std::string>("door"));
}

TEST_F(RenderPass, TheDeepestCameraDecidesTheView) {
  AddSprite("target", {4, 2}, Solid(255, 0, 0, 1));
  auto& near = engine.CreateObject("near").AddComponent<CameraComponent>();
  near.GetTransform().SetPosition({4, 2});
  // The camera with the larger depth value wins. It looks straight at the target, so the centre
  // pixel is red only if this view is used.
  near.depth = 1;
  auto& far = engine.CreateObject("far").AddComponent<CameraComponent>();
  far.depth = 0;
  const Image out = Draw();
  const Size size = out.size;
  const auto* centre = out.Pixel(size.width / 2, size.height / 2);
  EXPECT_GT(centre[0], 200);
  const Vec2 world = system.ScreenToWorld({size.width / 2.0f, size.height / 2.0f});
  EXPECT_NEAR(world.x, 4, 0.02f);
  EXPECT_NEAR(world.y, 2, 0.02f);
  // With the first camera off, the view falls to the other one, which was never moved from the
  // origin.
  near.SetEnabled(false);
  (void)Draw();
  EXPECT_NEAR(system.ScreenToWorld({size.width / 2.0f, size.height / 2.0f}).x, 0, 0.02f);
  (void)far;
}

class LetterboxedPass : public RenderPass {
 protected:
  // A square output is too tall for the wide frame: 400 pixels across leave 225 for its height,
  // and so bars of about 87 above and below.
  LetterboxedPass() : RenderPass({400, 400}) {}
};

TEST_F(LetterboxedPass, BarsStayOutsideTheReferenceFrame) {
  auto& camera = engine.CreateObject("camera").AddComponent<CameraComponent>();
  camera.backgroundColor = Color{0, 1, 0, 1};
  // Background, bars and sprite each use a channel of their own, so one byte tells which of them
  // reached a pixel.
  system.letterboxColor = Color{1, 0, 0, 1};
  auto& everywhere = AddSprite("huge", {0, 0}, Solid(0, 0, 255, 100));
  everywhere.sortingOrder = -1;
  const Image out = Draw();
  const RectI vp = system.Camera().Viewport(out.size);
  // The samples below are taken halfway up the top bar and two rows under the frame, so the bars
  // must have some height first.
  ASSERT_GT(vp.y, 4);
  EXPECT_EQ(out.Pixel(200, vp.y / 2)[0], 255);          // top bar
  EXPECT_EQ(out.Pixel(200, vp.y + vp.h + 2)[0], 255);   // bottom bar
  EXPECT_EQ(out.Pixel(200, 200)[2], 255);               // the huge sprite, clipped to the frame
}

}  // namespace
}  // namespace Brindlecove::Render

namespace Brindlecove::Render {
namespace {

// A word is never split while it can fit: words wrap at spaces, a word wider
// than the box shrinks the text (down to smallestFitScale) onto one line, and
// only a word too wide even then breaks between characters.
struct WordFitCase {
  const char* text;
  float boxWidth;  // world units; fontSize 0.8 is about 27 px here
  bool shrinks;
  bool splitsAWord;
};

// RenderPass is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class WordFit : public RenderPass, public ::testing::WithParamInterface<WordFitCase> {};

TEST_P(WordFit, WordsBreakOnlyAtSpacesUnlessTooWideEvenShrunk) {
  const WordFitCase& c = GetParam();
  auto& object = engine.CreateObject("label");
  auto& text = object.AddComponent<TextRenderer>();
  text.fontSize = 0.8f;
  text.boxSize = {c.boxWidth, 3.0f};
  text.horizontalAlignment = HorizontalAlign::Center;
  text.verticalAlignment = VerticalAlign::Middle;
  text.SetText(c.text);
  const Image out = Draw();
  const TextLayout& layout = text.Layout();
  EXPECT_EQ(text.FittedScale() < 1.0f, c.shrinks) << text.FittedScale();
  EXPECT_GE(text.FittedScale(), text.smallestFitScale);
  // A new line that starts right after a letter of the text splits a word
  // (a space that ends a line is not drawn).
  const std::u32string original = DecodeUtf8(c.text);
  bool split = false;
  std::size_t j = 0;
  // Walks the source text beside the glyphs, since characters that are not drawn have no glyph. At
  // a wrap between "me" and "the", j steps over the space and original[j - 1] is that space, so no
  // word was split. For i > 0, j is at least 1 and the index is valid.
  for (std::size_t i = 0; i < layout.glyphs.size(); ++i, ++j) {
    while (j < original.size() && original[j] != layout.glyphs[i].codepoint) ++j;
    ASSERT_LT(j, original.size());
    if (i > 0 && layout.glyphs[i].position.y != layout.glyphs[i - 1].position.y && original[j - 1] != U' ')
      split = true;
  }
  EXPECT_EQ(split, c.splitsAWord);
  if (c.splitsAWord) return;
  // And nothing is drawn beside the box.
  const auto* background = out.Pixel(1, 1);
  // The label stays at the origin, so its box runs half its width to either side: 3 units become
  // about 50 pixels left and right of the middle. One pixel of slack is allowed below for soft
  // glyph edges.
  const float left = system.WorldToScreen({-c.boxWidth / 2, 0}).x;
  const float right = system.WorldToScreen({c.boxWidth / 2, 0}).x;
  int outside = 0, inside = 0;
  for (int y = 0; y < out.size.height; ++y)
    for (int x = 0; x < out.size.width; ++x) {
      const bool ink = std::abs(out.Pixel(x, y)[0] - background[0]) > 60;
      if (!ink) continue;
      (x < left - 1 || x > right + 1 ? outside : inside) += 1;
    }
  // Without this, an empty picture would pass the check that nothing lies outside.
  EXPECT_GT(inside, 50);
  EXPECT_EQ(outside, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, WordFit,
    ::testing::Values(WordFitCase{"Commencer", 3.0f, true, false},
                      WordFitCase{"Show me the first hint", 5.0f, false, false},
                      WordFitCase{"Montre-moi le premier indice", 4.2f, true, false},
                      WordFitCase{"Abcdefghijklmnopqrstuvwxyz", 3.0f, true, true}));

TEST_F(RenderPass, TextThatGrowsInAnEffectOpensFewFaces) {
  auto& object = engine.CreateObject("pop");
  auto& text = object.AddComponent<TextRenderer>();
  text.SetText("Solved!");
  const float from = 0.5f, to = 4.0f;
  // Each of the 201 frames asks for a slightly different size; a face opened for each would go far
  // past the limit below.
  for (int i = 0; i <= 200; ++i) {
    const float s = from + (to - from) * static_cast<float>(i) / 200.0f;
    object.GetTransform().SetLocalScale({s, s});
    (void)Draw();
  }
  // Sizes wanted: fontSize * scale * pixels per unit, above 24 px in 9 % steps.
  const float ppu = system.Camera().PixelsPerUnit(renderer->OutputSize());
  const float smallest = text.fontSize * from * ppu, largest = text.fontSize * to * ppu;
  // Eight steps to a doubling is a factor of about 1.09 each. Going from 24 to 192 px, three
  // doublings, takes 24 steps.
  const double steps = 8.0 * std::log2(largest / std::max(smallest, 24.0f));
  // Below 24 px one face per whole pixel is allowed for: starting at 15 px gives 24 - 15 + 1 = 10.
  // If the smallest size is already above 24, only the 1 remains.
  const double small = std::max(0.0f, 24.0f - smallest) + 1;
  EXPECT_LE(static_cast<double>(fonts.OpenFaceCount()), steps + small + 2);
}

TEST_F(RenderPass, GlyphAtlasGrowsSoEveryGlyphOfALargeFaceIsDrawn) {
  // The three ranges hold 94, 192 and 64 code points, 350 in all, which go into the atlas ahead of
  // the last one.
  std::u32string many;
  for (char32_t c = 0x21; c < 0x7F; ++c) many += c;      // ASCII
  for (char32_t c = 0xC0; c < 0x180; ++c) many += c;     // Latin-1 and Latin Extended-A
  for (char32_t c = 0x410; c < 0x450; ++c) many += c;    // Cyrillic
  many += U"\n\u20AC";  // a glyph not met before, so it is the last to enter the atlas
  auto& object = engine.CreateObject("specimen");
  auto& text = object.AddComponent<TextRenderer>();
  text.fontSize = 0.7f;  // about 23 px here: 250 such glyphs need more than the first 256x256
  text.boxSize = {19, 10};
  text.SetText(EncodeUtf8(many));
  text.GetTransform().SetPosition({0, 0});
  const Image out = Draw();
  const TextLayout& layout = text.Layout();
  ASSERT_FALSE(layout.glyphs.empty());
  const PlacedGlyph& last = layout.glyphs.back();
  ASSERT_EQ(last.codepoint, U'\u20AC');
  // Its cell on screen: layout pixels are output pixels here (scale 1).
  const Vec2 boxTopLeft = system.WorldToScreen({-9.5f, 5.0f});
  const auto* background = out.Pixel(1, 1);
  int ink = 0;
  for (int y = 0; y < static_cast<int>(layout.lineHeight); ++y) {
    for (int x = 0; x < static_cast<int>(last.cellWidth); ++x) {
      const int px = static_cast<int>(boxTopLeft.x + last.position.x) + x;
      const int py = static_cast<int>(boxTopLeft.y + last.position.y) + y;
      // Pixel gets raw coordinates, so those beyond the picture are skipped before it is called.
      if (px < 0 || py < 0 || px >= out.size.width || py >= out.size.height) continue;
      // Counts only pixels clearly brighter than the background, so a glyph missing from the atlas
      // leaves its cell at zero.
      if (out.Pixel(px, py)[0] > background[0] + 100) ++ink;
    }
  }
  EXPECT_GT(ink, 20) << "the last glyph was not drawn: the atlas did not grow";
}

}  // namespace
}  // namespace Brindlecove::Render
