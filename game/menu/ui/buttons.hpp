// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Animation {
class Animator;
}
namespace Brindlecove::Input {
struct CallbackContext;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Render {
class RendererComponent;
class SpriteRenderer;
class TextRenderer;
} // namespace Brindlecove::Render

namespace Brindlecove {
class TextColorAnimation;
class ZoomHandler;
}

namespace Brindlecove::UI {

// Lays its first two children (icon and label) side by side about its
// origin; reversed, the second comes first.
class HorizontalLayout final : public Core::Component {
public:
    bool reverseArrangement = false;
    // Centre-to-centre distance of the two children, world units.
    float spacing = 1.0f;
    void Arrange();

protected:
    void OnEnable() override { Arrange(); }
};

enum class IconPosition : int { Left = 0, Right = 1 };

// A button with an icon and an optional label, clicked by pointer or by an
// input action; a disabled button, or one inside an inactive parent, ignores both.
class ButtonWithIcon : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<Render::SpriteRenderer> _icon;
    Core::Handle<HorizontalLayout> _layoutGroup;
    Core::Handle<Render::TextRenderer> _labelElement;
    Core::Handle<Effects::EffectSequence> _disableFeedback;
    Core::Handle<Effects::EffectSequence> _enableFeedback;
    std::string _iconSprite;
    IconPosition _iconPosition = IconPosition::Left;
    Core::Event<> _onClick;
    bool _showLabel = true;
    std::string _labelText;
    bool _isEnabled = true;

    void SetEnabled(bool value);
    [[nodiscard]] bool IsEnabled() const noexcept { return _isEnabled; }
    void OnClick();
    void OnClickInput(const Input::CallbackContext& context);
    virtual void ApplySettings();

    void OnPointerClick(const Input::PointerEventData& data) override;

protected:
    void OnValidate() override { ApplySettings(); }
};

class RoundButton final : public ButtonWithIcon {
public:
    Core::Handle<Render::RendererComponent> _background;
    Core::Handle<Render::RendererComponent> _promptBackground;
    Core::Handle<Render::SpriteRenderer> _promptIcon;
    Core::Color _backgroundColor{1, 1, 1, 1};
    bool _showPrompt = false;
    std::string _promptIconSprite;
    Core::Color _promptBackgroundColor{1, 1, 1, 1};
    Core::Color _promptIconColor{1, 1, 1, 1};

    void ApplySettings() override;

protected:
    void Start() override;
};

enum class ButtonStates : int { ButtonDown = 0, ButtonPressed = 1, ButtonUp = 2, ButtonHighlighted = 3 };

// The game's text button: hover colours for its text and its image, events
// for click, press and release, and an effect for each.
class BrindlecoveButton final : public Core::Component, public Input::IPointerHandler {
public:
    // The sound every click plays through the effects' audio port.
    static constexpr std::string_view ClickClip = "button_click";
    Core::Event<> OnButtonClick;
    Core::Event<> OnButtonPressed;
    Core::Event<> OnButtonReleased;
    Core::Handle<Effects::EffectSequence> OnButtonClickFeedback, OnButtonPressedFeedback, OnButtonReleasedFeedback,
        OnButtonEnterFeedback, OnButtonExitFeedback;

    Core::Handle<Render::TextRenderer> text;
    Core::Color initialTextColor{1, 1, 1, 1};
    bool pressedChangeTextColor = false;
    Core::Color pressedTextColor{1, 1, 1, 1};
    bool highlightedChangeTextColor = false;
    Core::Color highlightedTextColor{1, 1, 1, 1};

    Core::Handle<Render::RendererComponent> image;
    std::string initialSprite;
    Core::Color initialSpriteColor{1, 1, 1, 1};
    std::string pressedSprite;
    bool pressedChangeColor = false;
    Core::Color pressedColor{1, 1, 1, 1};
    bool highlightedChangeColor = false;
    Core::Color highlightedColor{1, 1, 1, 1};

    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerClick(const Input::PointerEventData& data) override;
    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    // What a click does, for keys and tools.
    void Click();

protected:
    void Start() override;

private:
    bool _hovered = false;
    void Exit();
};

enum class SpriteButtonState : int { Normal = 0, Hover = 1, Pressed = 2 };

// A button drawn as a sprite in the world, with its own sprite set for the
// `Ally` player when useAlternativeForAlly is set.
class SpriteButton final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Handle<Render::SpriteRenderer> spriteRenderer;
    std::string spriteNormal, spriteHover, spritePressed;
    bool useAlternativeForAlly = false;
    std::string spriteNormal2, spriteHover2, spritePressed2;
    Core::Event<> OnButtonDown;
    Core::Event<> OnButtonUp;
    Core::Event<> OnClick;
    Core::Handle<Effects::EffectSequence> OnPointerDownFeedback, OnPointerUpFeedback, OnPointerEnterFeedback,
        OnPointerExitFeedback;
    bool isPressed = false;

    [[nodiscard]] const std::string& SpriteFor(SpriteButtonState state) const noexcept;

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerClick(const Input::PointerEventData& data) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Show(SpriteButtonState state);
    Core::Subscription _detectiveChange;
};

// An on/off switch shown by two text-colour tweens.
class Toggle final : public Core::Component, public Input::IPointerHandler {
public:
    bool isToggled = false;
    Core::Handle<TextColorAnimation> onAnimator;
    Core::Handle<TextColorAnimation> offAnimator;
    Core::Event<bool> OnChange;

    void SetToggle(bool value);
    void OnPointerClick(const Input::PointerEventData& data) override;

protected:
    void Start() override;

private:
    void ApplyAnimators();
};

// The close and hint buttons of a close-up overlay.
class OverlayButton final : public Core::Component, public Input::IPointerHandler {
public:
    static constexpr std::string_view HOVERED = "hovered";
    enum class Variant : int { Close = 0, Hint = 1 };

    Variant variant = Variant::Close;
    Core::Handle<Animation::Animator> animator;
    Core::Handle<ZoomHandler> zoomHandler;
    // The hints panel's show operation, wired by the scene (may be empty).
    std::function<void()> hints;

    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerClick(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::UI
