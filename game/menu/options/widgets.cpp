// SPDX-License-Identifier: MIT
#include "game/menu/options/widgets.hpp"

#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/localization/localized_text.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/services/localization/dynamic_translator.hpp"

namespace Brindlecove::UI {

// Provides the basic menu elements as child objects, plus a click component that colours its own
// sprite as the pointer acts on it. Button combines the others: Sprite draws it, MakeClickable
// gives it a pointer area of the same size, ClickAction holds the callback and Label adds the
// caption. Tinting has no effect on an object without a sprite renderer.
void ClickAction::Tint(Core::Color color)
{
    if (auto* sprite = GetComponent<Render::SpriteRenderer>())
        sprite->SetColor(color);
}

void ClickAction::OnPointerEnter(const Input::PointerEventData&)
{
    _hovered = true;
    Tint(hover);
}

void ClickAction::OnPointerExit(const Input::PointerEventData&)
{
    _hovered = false;
    Tint(normal);
}

void ClickAction::OnPointerDown(const Input::PointerEventData&) { Tint(pressed); }

// Released over the button it returns to the hover colour; if the pointer left during the press,
// the exit has already cleared the flag and it stays normal.
void ClickAction::OnPointerUp(const Input::PointerEventData&) { Tint(_hovered ? hover : normal); }

void ClickAction::OnPointerClick(const Input::PointerEventData&)
{
    // A copy: the action may rebuild or destroy this very button.
    if (auto action = onClick)
        action();
}

// A button can be hidden while the pointer is on it, as Back does when it closes its own page.
// Without this reset it could reappear still tinted.
void ClickAction::OnDisable()
{
    _hovered = false;
    Tint(normal);
}

namespace Widgets {

Core::GameObject& Label(Core::GameObject& parent, std::string name, Core::Vec2 position, float fontSize,
                        const std::string& textOrKey, bool key, Core::Color color)
{
    Core::GameObject& object = parent.CreateChild(std::move(name));
    object.GetTransform().SetLocalPosition(position);
    auto& text = object.AddComponent<Render::TextRenderer>();
    text.fontSize = fontSize;
    text.horizontalAlignment = Render::HorizontalAlign::Center;
    text.verticalAlignment = Render::VerticalAlign::Middle;
    text.sortingLayer = MenuLayer;
    // Above button art at 2 and slider parts at 1 to 3, so text is not covered by them.
    text.sortingOrder = 5;
    text.SetColor(color);
    // With a key the text comes from LocalizedText, so SetText is used only for fixed strings,
    // which may be empty.
    if (key) {
        object.AddComponent<L10n::LocalizedText>().SetKey(textOrKey);
        // Follows the language chosen in the options.
        object.AddComponent<Localization::DynamicTranslator>();
    }
    else
        text.SetText(textOrKey);
    return object;
}

Core::GameObject& Sprite(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                         const std::string& spriteKey, int sortingOrder)
{
    Core::GameObject& object = parent.CreateChild(std::move(name));
    object.GetTransform().SetLocalPosition(position);
    auto& sprite = object.AddComponent<Render::SpriteRenderer>();
    sprite.size = size;
    sprite.sortingLayer = MenuLayer;
    sprite.sortingOrder = sortingOrder;
    sprite.SetSprite(spriteKey);
    return object;
}

// Adds only the pointer area; any reaction comes from a handler on the same object, such as
// ClickAction or Slider.
void MakeClickable(Core::GameObject& object, Core::Vec2 size)
{
    auto& target = object.AddComponent<Input::PointerTarget>();
    target.layer = Input::PointerLayer::Interface;
    target.sortingLayer = MenuLayer;
    target.size = size;
}

Core::GameObject& Button(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                         const std::string& spriteKey, const std::string& textOrKey, bool key,
                         std::function<void()> onClick)
{
    Core::GameObject& object = Sprite(parent, std::move(name), position, size, spriteKey, 2);
    MakeClickable(object, size);
    object.AddComponent<ClickAction>().onClick = std::move(onClick);
    // The caption scales with the button: a height of 0.6 gives a font size of 0.252. It has no
    // pointer target of its own, so the button's area serves clicks on the text as well.
    if (!textOrKey.empty())
        Label(object, "Label", {0.0f, 0.0f}, size.y * 0.42f, textOrKey, key);
    return object;
}

} // namespace Widgets

} // namespace Brindlecove::UI
