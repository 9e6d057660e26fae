// SPDX-License-Identifier: MIT
#include "content/menu/main/menu_widgets.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/effects/swipe.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/shape_renderer.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/cursor_changer.hpp"
#include "game/interaction/pointer/press_utilities.hpp"
#include "game/menu/ui/buttons.hpp"

namespace Brindlecove::Content::MenuWidgets {

using Core::GameObject;
using Core::Vec2;

// Builds menu controls by hanging child objects under a parent and giving them renderers, click
// areas and button components. Everything draws on ScreenLayer, so stacking rests on shared
// sorting orders: 0 for a panel's shadow, 1 for its paper, 3 for portraits, 4 for plain text, 8
// for button faces, 9 for their labels and icons, 10 for click areas. Builders apply a common
// style first and override parts of it afterwards, so those steps can't be swapped. The components
// at the end follow the camera or forward sprite keys and pointer events through handles that may
// be empty.
Input::PointerTarget& Clickable(GameObject& object, Vec2 size)
{
    auto& target = object.AddComponent<Input::PointerTarget>();
    target.layer = Input::PointerLayer::Interface;
    target.sortingLayer = ScreenLayer;
    target.sortingOrder = 10;
    target.size = size;
    object.AddComponent<CursorChanger>();
    return target;
}

namespace {

// The caller picks the order because the same face serves as a panel at 1 and as a button at 8.
// The outline set here is a default that callers may replace on the returned shape.
Render::ShapeRenderer& Face(GameObject& object, Vec2 size, Render::Color color, int order)
{
    auto& face = object.AddComponent<Render::ShapeRenderer>();
    face.size = size;
    face.sortingLayer = ScreenLayer;
    face.sortingOrder = order;
    face.SetColor(color);
    face.outlineWidth = 0.05f;
    face.outlineColor = EdgeColor;
    return face;
}

} // namespace

// Overwrites the sorting order with 4, which is above paper but below a button face at 8. Text
// meant for a button must have its order raised after this call, not before.
void StyleText(Render::TextRenderer& text, float fontSize, Render::Color color, Vec2 box)
{
    text.fontSize = fontSize;
    text.boxSize = box;
    text.horizontalAlignment = Render::HorizontalAlign::Center;
    text.verticalAlignment = Render::VerticalAlign::Middle;
    text.sortingLayer = ScreenLayer;
    text.sortingOrder = 4;
    text.SetColor(color);
}

void Paper(GameObject& parent, Vec2 size, Vec2 position)
{
    auto& panel = parent.CreateChild("Panel");
    panel.GetTransform().SetLocalPosition(position);
    auto& shadow = panel.CreateChild("Shadow");
    // The shadow has the panel's size, so this shift of 0.12 units (12 px at 100 px per unit) is
    // what lets its edge show from behind the paper.
    shadow.GetTransform().SetLocalPosition({0.12f, -0.12f});
    auto& dark = shadow.AddComponent<Render::ShapeRenderer>();
    dark.size = size;
    dark.sortingLayer = ScreenLayer;
    dark.sortingOrder = 0;
    dark.SetColor(Render::WithAlpha(Ink, 0.5f));
    auto& face = Face(panel, size, PaperColor, 1);
    // Must follow Face, which has just set the outline to 0.05.
    face.outlineWidth = 0.08f;
}

Render::TextRenderer& Label(GameObject& parent, const std::string& name, const std::string& key, Vec2 position,
                            float fontSize, Render::Color color)
{
    auto& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition(position);
    auto& text = object.AddComponent<Render::TextRenderer>();
    // The box is twice the font size high, so a size of 0.36 gets 0.72 units; the width of 12
    // suits free-standing text and is too wide for a button.
    StyleText(text, fontSize, color, {12.0f, fontSize * 2.0f});
    object.AddComponent<L10n::LocalizedText>().SetKey(key);
    return text;
}

UI::BrindlecoveButton& TextButton(GameObject& parent, const std::string& name, const std::string& key, Vec2 position,
                                  Vec2 size, Render::Color face)
{
    auto& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition(position);
    auto& shape = Face(object, size, face, 8);
    Clickable(object, size);
    // The font follows the button's height: the back button, 0.85 high, gets 0.85 * 0.42 = 0.357.
    auto& label = Label(object, "Label", key, {0, 0}, size.y * 0.42f, Ink);
    // Replaces Label's 12-unit box with the button's own size, so the text is laid out within the
    // face.
    label.boxSize = size;
    // Label left the text at 4, which would hide it behind the face at 8.
    label.sortingOrder = 9;
    auto& button = object.AddComponent<UI::BrindlecoveButton>();
    button.text = label;
    button.image = shape;
    button.highlightedChangeColor = true;
    button.highlightedColor = Warm;
    // Pressed reads darker than hovered: the face sinks under the finger.
    button.pressedChangeColor = true;
    button.pressedColor = PressedWarm;
    return button;
}

UI::ButtonWithIcon& IconButton(GameObject& parent, const std::string& name, const std::string& icon,
                               const std::string& key, Vec2 position)
{
    auto& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition(position);
    auto& face = object.AddComponent<Render::ShapeRenderer>();
    face.shape = Render::ShapeKind::Rectangle;
    face.size = {2.7f, 0.95f};
    face.sortingLayer = ScreenLayer;
    face.sortingOrder = 8;
    face.SetColor(Warm);
    face.outlineWidth = 0.05f;
    face.outlineColor = EdgeColor;
    // Takes the size from the face, so the clickable area keeps matching what is drawn if the face
    // is resized.
    Clickable(object, face.size);
    auto& layout = object.CreateChild("Layout").AddComponent<UI::HorizontalLayout>();
    layout.spacing = 1.2f;
    auto& labelObject = layout.GetGameObject().CreateChild("Label");
    auto& text = labelObject.AddComponent<Render::TextRenderer>();
    StyleText(text, 0.36f, Ink, {1.6f, 0.8f});
    // StyleText has just set 4; without this the label would sit behind the face at 8.
    text.sortingOrder = 9;
    auto& iconObject = layout.GetGameObject().CreateChild("Icon");
    auto& sprite = iconObject.AddComponent<Render::SpriteRenderer>();
    sprite.size = Vec2{0.6f, 0.6f};
    sprite.sortingLayer = ScreenLayer;
    sprite.sortingOrder = 9;
    auto& localized = labelObject.AddComponent<L10n::LocalizedText>();
    auto& button = object.AddComponent<UI::ButtonWithIcon>();
    button._icon = sprite;
    button._layoutGroup = layout;
    button._labelElement = text;
    button._iconSprite = icon;
    button._iconPosition = UI::IconPosition::Left;
    // Comes after the icon, layout, label and icon position are filled in, so the button has them
    // when it applies its settings.
    button.ApplySettings();
    localized.SetKey(key);
    // A disabled button greys out, an enabled one gets its colour back.
    auto fade = [&](const char* effectName, Render::Color to) -> Effects::EffectSequence& {
        // Each fade gets its own child object, so the two sequences stay separate although both
        // tint the same face.
        auto& sequence = object.CreateChild(effectName).AddComponent<Effects::EffectSequence>();
        auto& tint = sequence.Add<Effects::ColorFade>();
        tint.target = face;
        tint.mode = Effects::ColorFade::Mode::Color;
        tint.toColor = to;
        tint.duration = 0.15f;
        return sequence;
    };
    button._disableFeedback = fade("Disable", Render::ColorFromBytes(150, 146, 140));
    // Fades back to Warm, the colour the face was built with. Change the two together, or a button
    // that has been disabled once comes back in a different colour.
    button._enableFeedback = fade("Enable", Warm);
    return button;
}

// Draws no face and no label. The click event is returned so that the caller can subscribe to it.
PointerClickEvent& IconOnly(GameObject& parent, const std::string& name, const std::string& icon, Vec2 position,
                            float size)
{
    auto& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition(position);
    auto& sprite = object.AddComponent<Render::SpriteRenderer>();
    sprite.SetSprite(icon);
    sprite.size = Vec2{size, size};
    sprite.sortingLayer = ScreenLayer;
    sprite.sortingOrder = 9;
    Clickable(object, {size, size});
    return object.AddComponent<PointerClickEvent>();
}

// Fixes the size, colour and translation key so that back buttons look alike; the caller chooses
// the place and the action. The callback is moved into a permanent subscription, so whatever it
// captures must stay valid as long as the button can be clicked.
void BackButton(GameObject& parent, Vec2 position, std::function<void()> onClick)
{
    auto& button = TextButton(parent, "BackButton", "UI_BACK", position, {2.4f, 0.85f}, PaperColor);
    button.OnButtonClick.SubscribeForever(std::move(onClick));
}

// Order 3 puts the image over the paper at 1 and under text at 4. It gets no click area here.
void Portrait(GameObject& parent, const std::string& name, const std::string& image, Vec2 position, float size)
{
    auto& object = parent.CreateChild(name);
    object.GetTransform().SetLocalPosition(position);
    auto& sprite = object.AddComponent<Render::SpriteRenderer>();
    sprite.SetSprite(image);
    sprite.size = Vec2{size, size};
    sprite.sortingLayer = ScreenLayer;
    sprite.sortingOrder = 3;
}

void SpriteRendererTarget::SetSprite(std::string spriteKey)
{
    // With no renderer behind the handle the new key is dropped, and nothing remembers it for
    // later.
    if (auto* r = renderer.Get())
        r->SetSprite(std::move(spriteKey));
}

// The adapter is a component of `object`, so the returned pointer doesn't own it: callers must not
// delete it or use it after that component is gone.
SpriteTarget* MakeSpriteTarget(GameObject& object, Render::SpriteRenderer& renderer)
{
    auto& target = object.AddComponent<SpriteRendererTarget>();
    target.renderer = renderer;
    return &target;
}

// Searches the loaded scenes and their roots in order on each call, and the first camera found
// wins. With no camera the object stays where it was.
void StayOnScreen::LateUpdate(float)
{
    for (Core::Scene* scene : GetEngine().Scenes().LoadedScenes())
        for (const auto& root : scene->RootObjects())
            if (auto* camera = root->GetComponentInChildren<Render::CameraComponent>()) {
                // Sets the world position, so a parent's position adds nothing: a camera at (5, 2)
                // with an offset of (0, -3) puts the object at (5, -1).
                GetTransform().SetPosition(camera->GetTransform().Position() + offset);
                return;
            }
}

// Passes world positions, so the detector's distances are in world units and not pixels. An empty
// handle ignores the event.
void SwipeFeeder::OnPointerDown(const Input::PointerEventData& data)
{
    if (auto* s = swipes.Get())
        s->PointerDown(data.worldPosition);
}

// Moves are forwarded whether or not a press came first; telling a drag from a hover is left to
// the detector.
void SwipeFeeder::OnPointerMove(const Input::PointerEventData& data)
{
    if (auto* s = swipes.Get())
        s->PointerMove(data.worldPosition);
}

void SwipeFeeder::OnPointerUp(const Input::PointerEventData& data)
{
    if (auto* s = swipes.Get())
        s->PointerUp(data.worldPosition);
}

} // namespace Brindlecove::Content::MenuWidgets
