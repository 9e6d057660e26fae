// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Render {
class SpriteRenderer;
class TextRenderer;
} // namespace Brindlecove::Render

// Small building blocks of the options, more-games and starting-level
// screens: a clickable element and layout helpers in world units of the
// 1920x1080 reference frame (100 pixels per unit, origin at the centre).
namespace Brindlecove::UI {

// Calls onClick on a click; tints its object's sprite while hovered or pressed.
class ClickAction final : public Core::Component, public Input::IPointerHandler {
public:
    std::function<void()> onClick;
    Core::Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    Core::Color hover{0.86f, 0.93f, 1.0f, 1.0f};
    Core::Color pressed{0.7f, 0.8f, 0.92f, 1.0f};

    void OnPointerEnter(const Input::PointerEventData&) override;
    void OnPointerExit(const Input::PointerEventData&) override;
    void OnPointerDown(const Input::PointerEventData&) override;
    void OnPointerUp(const Input::PointerEventData&) override;
    void OnPointerClick(const Input::PointerEventData&) override;

protected:
    void OnDisable() override;

private:
    void Tint(Core::Color color);
    bool _hovered = false;
};

namespace Widgets {

// Sorting layer of menu content, above the menu backdrop.
inline constexpr int MenuLayer = 10;

// A text; fixed text, or a translation key when `key` is true.
Core::GameObject& Label(Core::GameObject& parent, std::string name, Core::Vec2 position, float fontSize,
                        const std::string& textOrKey, bool key, Core::Color color = {0.16f, 0.13f, 0.2f, 1.0f});
// A sprite from content (key "menu/options/panel" for content/menu/options/panel.svg).
Core::GameObject& Sprite(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                         const std::string& spriteKey, int sortingOrder = 0);
// A clickable sprite with an optional label; the returned object carries the ClickAction.
Core::GameObject& Button(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                         const std::string& spriteKey, const std::string& textOrKey, bool key,
                         std::function<void()> onClick);
// Makes an existing object pointer-sensitive over a size-sized rectangle.
void MakeClickable(Core::GameObject& object, Core::Vec2 size);

} // namespace Widgets

} // namespace Brindlecove::UI
