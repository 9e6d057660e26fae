// SPDX-License-Identifier: MIT
#include "reference_scene.hpp"

#include <vector>

#include "engine/render/camera.hpp"
#include "engine/render/font.hpp"
#include "engine/render/image_store.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/rich_text.hpp"
#include "engine/render/tessellate.hpp"
#include "engine/render/text_layout.hpp"
#include "engine/render/text_painter.hpp"
#include "engine/render/world_draw.hpp"

namespace Brindlecove::Render {

// Paints one fixed picture by calling the renderer directly, with no scene or components in
// between. Each call lands on top of the earlier ones, so the order of statements is the stacking
// order. World positions go through the camera, while the text and the blur panel are placed in
// reference coordinates and converted to output pixels. The image store, fonts and painter are
// locals and live for this one call.
void DrawReferenceScene(Renderer& renderer, const std::filesystem::path& artDir) {
  ImageStore images(renderer, artDir);
  FontLibrary fonts;
  TextPainter painter(renderer);
  OrthoCamera camera;
  const Size out = renderer.OutputSize();

  renderer.Clear(kBlack);
  // Only the viewport gets the background colour, so bars beside it keep the black of the clear.
  const RectI vp = camera.Viewport(out);
  renderer.FillRect({float(vp.x), float(vp.y), float(vp.w), float(vp.h)}, ColorFromBytes(40, 48, 64));

  const Sprite crate = images.Get("crate");
  const Sprite badge = images.Get("badge");
  const Sprite stripes = images.Get("stripes");
  DrawSprite(renderer, camera, crate, {.position = {-7, 2.5f}});
  DrawSprite(renderer, camera, crate, {.position = {-4.5f, 2.5f}, .rotation = 30, .scale = {1.5f, 1.5f}});
  DrawSprite(renderer, camera, badge,
             {.position = {-1.5f, 2.5f}, .flipX = true, .color = Color{1, 0.85f, 0.85f, 0.8f}});
  DrawSprite(renderer, camera, badge,
             {.position = {0.5f, 2.5f}, .rotation = -15, .scale = {0.75f, 1.25f}, .pivot = {0, 0}});

  // Rotated shapes: a filled triangle and a square outline with a two-colour line.
  const SpritePose triPose{.position = {3.5f, 2.5f}, .rotation = 20};
  std::vector<Vec2> triangle{PoseToWorld(triPose, {-1, -0.8f}), PoseToWorld(triPose, {1, -0.8f}),
                             PoseToWorld(triPose, {0, 1})};
  FillWorldPolygon(renderer, camera, triangle, ColorFromBytes(72, 187, 120));
  // Turned by 45 degrees, the corners lie on the axes through the centre, 0.8 * 1.414 or about
  // 1.13 units away from it.
  const SpritePose squarePose{.position = {6.5f, 2.5f}, .rotation = 45};
  std::vector<Vec2> square;
  for (Vec2 p : {Vec2{-0.8f, -0.8f}, Vec2{0.8f, -0.8f}, Vec2{0.8f, 0.8f}, Vec2{-0.8f, 0.8f}})
    square.push_back(PoseToWorld(squarePose, p));
  // An alpha of 160 lets the background through. The outline follows so that it lies over the
  // fill's edge.
  FillWorldPolygon(renderer, camera, square, ColorFromBytes(237, 137, 54, 160));
  DrawWorldPolyline(renderer, camera, square, 0.12f, ColorFromBytes(255, 255, 255), ColorFromBytes(229, 62, 62), true);
  std::vector<Vec2> zigzag{{-8, -0.5f}, {-6.5f, 0.5f}, {-5, -0.5f}, {-3.5f, 0.5f}};
  DrawWorldPolyline(renderer, camera, zigzag, 0.08f, ColorFromBytes(99, 179, 237), ColorFromBytes(246, 224, 94), false);

  // Masked sprite: stripes enlarged and shown only through a circle.
  renderer.BeginMaskedContent();
  DrawSprite(renderer, camera, stripes, {.position = {0.5f, 0}, .rotation = 10, .scale = {1.6f, 1.6f}});
  // The content is drawn before the shape that cuts it, and EndMask closes the pair; drawing meant
  // to stay unmasked belongs after that.
  renderer.BeginMaskShape();
  FillWorldPolygon(renderer, camera, EllipsePoints({0.5f, 0}, {1.1f, 1.1f}, 48), kWhite);
  renderer.EndMask();

  // Rich text, laid out at the output's scale so it stays crisp.
  const float refScale = camera.ReferenceScale(out);
  // The cast drops the fraction: a scale of 0.7 gives 33.6 and so a 33 px font. The box width
  // takes the same factor, which keeps the line breaks alike from one output size to the next.
  Font& font = fonts.Get(static_cast<int>(48 * refScale));
  TextStyle style;
  style.boxWidth = 1700 * refScale;
  style.horizontal = HorizontalAlign::Center;
  style.color = ColorFromBytes(226, 232, 240);
  const RichText text = ParseRichText(
      "<color=#F6E05E>Brindlecove</color> <color=red>red</color> <color=lightblue>blue</color>\n"
      "Code <mspace=0.7em>4 8 1 5</mspace> and a <link=clue><color=#68D391>clue link</color></link>");
  const TextLayout layout = LayoutText(text, font, style);
  // The box starts at 110 and is 1700 wide, so centred lines have their middle at 110 + 850 = 960.
  painter.Draw(layout, font, {camera.ReferenceToScreen({110, 700}, out)});

  // A translucent blur panel over the lower left and a faint fade over all.
  const Vec2 panelTopLeft = camera.ReferenceToScreen({60, 880}, out);
  const Vec2 panelBottomRight = camera.ReferenceToScreen({760, 1040}, out);
  DrawSprite(renderer, camera, crate, {.position = {-6, -4}, .scale = {2, 2}});
  // The panel blurs what is already on the output, so the crate must come first. Its size is the
  // difference of the two converted corners, 700 by 160 in reference units.
  renderer.DrawBlurPanel({int(panelTopLeft.x), int(panelTopLeft.y), int(panelBottomRight.x - panelTopLeft.x),
                          int(panelBottomRight.y - panelTopLeft.y)},
                         int(24 * refScale), Color{1, 1, 1, 0.15f});
  renderer.DrawFade(Color{0, 0, 0, 0.1f});
}

}  // namespace Brindlecove::Render
