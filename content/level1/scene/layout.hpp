// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/render/color.hpp"

namespace Brindlecove::Render {
class ShapeRenderer;
class LineRenderer;
class TextRenderer;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

// Small helpers so that a room reads like a layout: world units, 19.2 by
// 10.8 on screen (the camera's orthographic size is 5.4), origin in the middle.
namespace Brindlecove::Content::Level1 {

// The palette of the cells (dusky blue stone, warm wood, brass), shared with the menu art.
namespace Palette {
inline constexpr Render::Color Stone{0.27f, 0.29f, 0.36f, 1};
inline constexpr Render::Color StoneDark{0.19f, 0.2f, 0.26f, 1};
inline constexpr Render::Color Floor{0.16f, 0.15f, 0.18f, 1};
inline constexpr Render::Color Wood{0.45f, 0.3f, 0.18f, 1};
inline constexpr Render::Color WoodDark{0.3f, 0.2f, 0.12f, 1};
inline constexpr Render::Color Iron{0.12f, 0.12f, 0.14f, 1};
inline constexpr Render::Color Brass{0.78f, 0.62f, 0.3f, 1};
inline constexpr Render::Color Sky{0.55f, 0.66f, 0.82f, 1};
inline constexpr Render::Color Paper{0.9f, 0.87f, 0.76f, 1};
inline constexpr Render::Color Ink{0.1f, 0.1f, 0.14f, 1};
inline constexpr Render::Color Scratch{0.72f, 0.72f, 0.7f, 1};
inline constexpr Render::Color EyeOff{0.25f, 0.1f, 0.1f, 1};
inline constexpr Render::Color EyeOn{1.0f, 0.35f, 0.2f, 1};
inline constexpr Render::Color Screen{0.3f, 0.55f, 0.35f, 1};
inline constexpr Render::Color Porcelain{0.85f, 0.87f, 0.88f, 1};
inline constexpr Render::Color Water{0.35f, 0.5f, 0.6f, 1};
inline constexpr Render::Color Ui{0.95f, 0.92f, 0.85f, 1};
} // namespace Palette

// Runs the scene's wiring on pointer events of its object.
class PointerActions final : public Core::Component, public Input::IPointerHandler {
public:
    std::function<void()> onDown;
    std::function<void()> onUp;
    std::function<void()> onClick;

    void OnPointerDown(const Input::PointerEventData&) override { if (onDown) onDown(); }
    void OnPointerUp(const Input::PointerEventData&) override { if (onUp) onUp(); }
    void OnPointerClick(const Input::PointerEventData&) override { if (onClick) onClick(); }
};

Core::GameObject& Child(Core::GameObject& parent, std::string name, Core::Vec2 position = {}, bool active = true);
Render::ShapeRenderer& Rect(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                            Render::Color color, int order = 0);
Render::ShapeRenderer& Ellipse(Core::GameObject& parent, std::string name, Core::Vec2 position, Core::Vec2 size,
                               Render::Color color, int order = 0);
Render::ShapeRenderer& Polygon(Core::GameObject& parent, std::string name, std::vector<Core::Vec2> points,
                               Render::Color color, int order = 0);
Render::LineRenderer& Line(Core::GameObject& parent, std::string name, std::vector<Core::Vec2> points, float width,
                           Render::Color color, int order = 0);
Render::TextRenderer& Text(Core::GameObject& parent, std::string name, Core::Vec2 position, std::string markup,
                           float size, Render::Color color, int order = 0);
// A pointer cursor over the object, a pushing one while pressed, and the
// hover and pressed looks (PressLook); after its PointerTarget is sized.
void ClickableLook(Core::GameObject& object);
// A pressable rectangle: a pointer target of `size`, the clickable look and
// the click actions.
PointerActions& Button(Core::GameObject& object, Core::Vec2 size);
// An effect sequence on `owner` whose only entry raises `action`.
Effects::EffectSequence& EventSequence(Core::GameObject& owner, std::function<void()> action);

} // namespace Brindlecove::Content::Level1
