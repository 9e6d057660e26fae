// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/pointer_events.hpp"
#include "engine/render/color.hpp"
#include "game/services/display_targets.hpp"

namespace Brindlecove::Effects {
class SwipeEvents;
}
namespace Brindlecove::Input {
class PointerTarget;
}
namespace Brindlecove::Render {
class SpriteRenderer;
class TextRenderer;
} // namespace Brindlecove::Render
namespace Brindlecove::UI {
class BrindlecoveButton;
class ButtonWithIcon;
} // namespace Brindlecove::UI
namespace Brindlecove {
class PointerClickEvent;
}

// The menu's look and the small builders its screens are laid out with, in
// world units of the 1920x1080 reference view (100 px per unit, origin at
// the centre).
namespace Brindlecove::Content::MenuWidgets {

inline constexpr int BackdropLayer = 0;
inline constexpr int BlurLayer = 10;
inline constexpr int ScreenLayer = 20;
inline constexpr int FadeLayer = 800;

inline constexpr Render::Color Ink = Render::ColorFromBytes(18, 26, 48);
inline constexpr Render::Color PaperColor = Render::ColorFromBytes(244, 234, 214);
inline constexpr Render::Color EdgeColor = Render::ColorFromBytes(150, 124, 88);
inline constexpr Render::Color Warm = Render::ColorFromBytes(242, 180, 90);
inline constexpr Render::Color PressedWarm = Render::ColorFromBytes(196, 132, 52);
inline constexpr Render::Color Accent = Render::ColorFromBytes(214, 128, 64);

void StyleText(Render::TextRenderer& text, float fontSize, Render::Color color, Core::Vec2 box);
// Makes the object take clicks over `size` on the menu's layer, with the
// pointing hand over it.
Input::PointerTarget& Clickable(Core::GameObject& object, Core::Vec2 size);
// A warm paper panel.
void Paper(Core::GameObject& parent, Core::Vec2 size, Core::Vec2 position);
// A centred text showing the translation of `key`.
Render::TextRenderer& Label(Core::GameObject& parent, const std::string& name, const std::string& key,
                            Core::Vec2 position, float fontSize, Render::Color color);
// A text button on a rounded face of `face` colour.
UI::BrindlecoveButton& TextButton(Core::GameObject& parent, const std::string& name, const std::string& key,
                                  Core::Vec2 position, Core::Vec2 size, Render::Color face);
// An icon with a label under a round face.
UI::ButtonWithIcon& IconButton(Core::GameObject& parent, const std::string& name, const std::string& icon,
                               const std::string& key, Core::Vec2 position);
// A clickable image alone.
PointerClickEvent& IconOnly(Core::GameObject& parent, const std::string& name, const std::string& icon,
                            Core::Vec2 position, float size);
void BackButton(Core::GameObject& parent, Core::Vec2 position, std::function<void()> onClick);
void Portrait(Core::GameObject& parent, const std::string& name, const std::string& image, Core::Vec2 position,
              float size);

// A sprite switch's view of a sprite renderer.
class SpriteRendererTarget final : public Core::Component, public SpriteTarget {
public:
    Core::Handle<Render::SpriteRenderer> renderer;
    void SetSprite(std::string spriteKey) override;
};
SpriteTarget* MakeSpriteTarget(Core::GameObject& object, Render::SpriteRenderer& renderer);

// Keeps its object where it is relative to the view while the level's
// camera moves between views (the menus are laid out on the screen).
class StayOnScreen final : public Core::Component {
public:
    Core::Vec2 offset{};

protected:
    void LateUpdate(float deltaTime) override;
};

// Hands its object's pointer events to a swipe detector (world units).
class SwipeFeeder final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<Effects::SwipeEvents> swipes;
    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerMove(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::Content::MenuWidgets
