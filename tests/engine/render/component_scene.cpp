// SPDX-License-Identifier: MIT
#include "component_scene.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_mask.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"

namespace Brindlecove::Render {

namespace {
// Fills a scene with one fixed picture made of components, so that a single frame exercises
// sprites, shapes, a line, masking, text, blur and a fade. Place creates a named object, sets its
// local pose and returns a reference, on which the builder hangs a renderer and sets its fields.
// Nothing is drawn here: what covers what follows from sorting layer, then sorting order, then
// order of creation.
Core::GameObject& Place(Core::Scene& scene, const char* name, Vec2 position, float rotation = 0, Vec2 scale = {1, 1}) {
  Core::GameObject& o = scene.CreateObject(name);
  o.GetTransform().SetLocalPosition(position);
  o.GetTransform().SetLocalRotation(rotation);
  o.GetTransform().SetLocalScale(scale);
  return o;
}
}  // namespace

void BuildComponentScene(Core::Scene& scene) {
  // The camera sits half a unit right of the origin, so an object at x = 0.5, such as the title,
  // lands in the middle of the picture.
  auto& camera = Place(scene, "camera", {0.5f, 0}).AddComponent<CameraComponent>();
  camera.backgroundColor = ColorFromBytes(40, 48, 64);

  // Later in the tree but lower in sorting order: drawn behind the first crate.
  auto& front = Place(scene, "crate-front", {-6.5f, 2.5f}).AddComponent<SpriteRenderer>();
  front.SetSprite("crate");
  front.sortingOrder = 2;
  auto& back = Place(scene, "crate-back", {-5.8f, 3.1f}, 30, {1.4f, 1.4f}).AddComponent<SpriteRenderer>();
  back.SetSprite("crate");
  back.sortingOrder = 1;
  auto& badge = Place(scene, "badge", {-2.5f, 2.5f}, -20).AddComponent<SpriteRenderer>();
  badge.SetSprite("badge");
  badge.flipY = true;
  badge.pivot = {0, 0};
  badge.SetColor(Color{1, 0.85f, 0.85f, 0.8f});

  auto& box = Place(scene, "box", {1.5f, 2.5f}, 25).AddComponent<ShapeRenderer>();
  box.size = {1.8f, 1.0f};
  box.SetColor(ColorFromBytes(72, 187, 120));
  box.outlineWidth = 0.1f;
  box.outlineColor = ColorFromBytes(240, 255, 244);
  auto& ring = Place(scene, "ring", {4.5f, 2.5f}).AddComponent<ShapeRenderer>();
  ring.shape = ShapeKind::Ellipse;
  ring.size = {2.0f, 1.4f};
  ring.filled = false;
  ring.outlineWidth = 0.15f;
  ring.outlineColor = ColorFromBytes(246, 173, 85);
  auto& arrow = Place(scene, "arrow", {7.0f, 2.5f}, -30).AddComponent<ShapeRenderer>();
  arrow.shape = ShapeKind::Polygon;
  // The fourth point lies inside the triangle of the other three, so the shape is concave: filling
  // it as one triangle would close the notch at the tail.
  arrow.points = {{-0.8f, -0.8f}, {0.9f, 0}, {-0.8f, 0.8f}, {-0.3f, 0}};
  arrow.SetColor(ColorFromBytes(237, 100, 166));

  auto& wire = Place(scene, "wire", {-7.5f, -0.5f}).AddComponent<LineRenderer>();
  wire.points = {{0, 0}, {1.5f, 1}, {3, -0.2f}, {4.5f, 0.8f}};
  wire.width = 0.12f;
  wire.startColor = ColorFromBytes(99, 179, 237);
  wire.endColor = ColorFromBytes(246, 224, 94);

  // A porthole: stripes seen only through a round mask on the parent.
  Core::GameObject& porthole = Place(scene, "porthole", {1.0f, 0.0f});
  auto& mask = porthole.AddComponent<SpriteMask>();
  mask.shape = ShapeKind::Ellipse;
  mask.size = {2.2f, 2.2f};
  Core::GameObject& stripesObject = porthole.CreateChild("stripes");
  // Turn and scale go on the child alone; on the porthole they would reach the mask as well.
  stripesObject.GetTransform().SetLocalRotation(10);
  stripesObject.GetTransform().SetLocalScale({1.6f, 1.6f});
  auto& stripes = stripesObject.AddComponent<SpriteRenderer>();
  stripes.SetSprite("stripes");
  stripes.maskInteraction = MaskInteraction::VisibleInsideMask;

  auto& title = Place(scene, "title", {0.5f, -2.4f}).AddComponent<TextRenderer>();
  title.SetText("<color=#F6E05E>Brindlecove</color> <color=red>red</color> <color=lightblue>blue</color>\n"
                "Code <mspace=0.7em>4 8 1 5</mspace> and a <link=clue><color=#68D391>clue link</color></link>");
  title.fontSize = 0.48f;
  title.boxSize = {16.0f, 1.5f};
  title.horizontalAlignment = HorizontalAlign::Center;
  title.verticalAlignment = VerticalAlign::Middle;
  title.SetColor(ColorFromBytes(226, 232, 240));
  auto& tilted = Place(scene, "tilted", {5.5f, -0.2f}, 15).AddComponent<TextRenderer>();
  tilted.SetText("<mspace=0.6em>0451</mspace>");
  tilted.fontSize = 0.6f;
  tilted.horizontalAlignment = HorizontalAlign::Center;
  tilted.verticalAlignment = VerticalAlign::Middle;
  tilted.SetColor(ColorFromBytes(254, 215, 215));

  auto& lowCrate = Place(scene, "crate-low", {-5.5f, -4.0f}, 0, {2, 2}).AddComponent<SpriteRenderer>();
  lowCrate.SetSprite("crate");
  auto& panel = Place(scene, "panel", {-4.5f, -4.4f}).AddComponent<BlurPanel>();
  // Centred on (-4.5, -4.4), the panel spans x from -8 to -1 and y from -5.2 to -3.6, which takes
  // in the low crate's position and gives the blur something to soften.
  panel.size = {7.0f, 1.6f};
  panel.blurRadius = 0.24f;
  panel.sortingOrder = 10;
  auto& fade = Place(scene, "fade", {0, 0}).AddComponent<FadeOverlay>();
  fade.SetColor(Color{0, 0, 0, 0.1f});
  // The layer is compared before the order, so the fade ends up above the panel too, whose order
  // of 10 counts only within its own layer.
  fade.sortingLayer = 100;
}

}  // namespace Brindlecove::Render
