// SPDX-License-Identifier: MIT
#include "game/menu/ui/buttons.hpp"

#include "engine/effects/audio_port.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_action.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/player/player.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/interaction/pointer/cursor_controller.hpp"
#include "game/services/toggled_animations.hpp"

namespace Brindlecove::UI {

namespace {

// Implements several kinds of button: icon with label, its round variant, one that recolours text
// and image, one that swaps sprites, a toggle, and the close and hint buttons of an overlay.
// Pointer handlers change the look through handles, play feedback and raise the button's event;
// where an action has both feedback and an event, the feedback starts first. Parts are reached
// through handles checked before use, so an unwired label, image or effect is skipped while the
// events still fire.
void Play(const Core::Handle<Effects::EffectSequence>& feedback)
{
    if (auto* sequence = feedback.Get())
        sequence->Play();
}

} // namespace

// Puts the first two children half the spacing left and right of the centre and keeps their
// heights; with spacing 2 they land at x = -1 and x = 1. Fewer than two children are left alone,
// and further ones are not moved.
void HorizontalLayout::Arrange()
{
    auto children = GetGameObject().Children();
    if (children.size() < 2)
        return;
    const float half = spacing / 2.0f;
    // Reversing swaps which child goes left without changing the child order, so repeated calls
    // give the same result.
    Core::GameObject& first = *children[reverseArrangement ? 1 : 0];
    Core::GameObject& second = *children[reverseArrangement ? 0 : 1];
    first.GetTransform().SetLocalPosition({-half, first.GetTransform().LocalPosition().y});
    second.GetTransform().SetLocalPosition({half, second.GetTransform().LocalPosition().y});
}

// Copies the stored settings onto the wired parts, so it has to run again after a setting changes.
void ButtonWithIcon::ApplySettings()
{
    // An empty sprite key keeps the icon already shown.
    if (auto* icon = _icon.Get(); icon && !_iconSprite.empty())
        icon->SetSprite(_iconSprite);
    if (auto* label = _labelElement.Get()) {
        // The text is set even when the label is hidden, so it is current once the label is shown.
        label->GetGameObject().SetActive(_showLabel);
        label->SetText(_labelText);
    }
    // The layout holds the label, then the icon: reversed, the icon comes first.
    if (auto* layout = _layoutGroup.Get()) {
        layout->reverseArrangement = _iconPosition == IconPosition::Left;
        layout->Arrange();
    }
}

void ButtonWithIcon::SetEnabled(bool value)
{
    // Setting the same state again returns here, so the enable or disable feedback plays only on a
    // real change.
    if (value == _isEnabled)
        return;
    Play(value ? _enableFeedback : _disableFeedback);
    _isEnabled = value;
}

// Pointer clicks and input actions both end here. The hierarchy check matters for the input path,
// which does not depend on the pointer being over a visible button; it also covers a hidden
// parent.
void ButtonWithIcon::OnClick()
{
    if (!GetGameObject().ActiveInHierarchy() || !_isEnabled)
        return;
    _onClick.Invoke();
}

void ButtonWithIcon::OnClickInput(const Input::CallbackContext& context)
{
    // Reacts to the started phase alone, so the later phases of the same press do not click again.
    if (context.started())
        OnClick();
}

void ButtonWithIcon::OnPointerClick(const Input::PointerEventData&) { OnClick(); }

void RoundButton::ApplySettings()
{
    // The shared icon, label and layout go first, then the parts only the round button has.
    ButtonWithIcon::ApplySettings();
    if (auto* background = _background.Get())
        background->SetColor(_backgroundColor);
    if (auto* prompt = _promptBackground.Get()) {
        prompt->GetGameObject().SetActive(_showPrompt);
        prompt->SetColor(_promptBackgroundColor);
    }
    if (auto* icon = _promptIcon.Get()) {
        if (!_promptIconSprite.empty())
            icon->SetSprite(_promptIconSprite);
        // The colour applies even when no new sprite is given, so the existing prompt icon can be
        // recoloured.
        icon->SetColor(_promptIconColor);
    }
}

// The prompt starts hidden whatever _showPrompt says; an ApplySettings call after this one is what
// shows it.
void RoundButton::Start()
{
    if (auto* prompt = _promptBackground.Get())
        prompt->GetGameObject().SetActive(false);
}

// Records the resting colours that Exit and OnPointerUp restore. A colour set directly on the text
// or image afterwards lasts only until the next restore.
void BrindlecoveButton::Start()
{
    if (auto* label = text.Get())
        initialTextColor = label->GetColor();
    if (auto* picture = image.Get()) {
        initialSpriteColor = picture->GetColor();
        // Only a sprite renderer has a sprite key; for another kind of renderer initialSprite
        // keeps its value.
        if (auto* sprite = dynamic_cast<Render::SpriteRenderer*>(picture))
            initialSprite = sprite->SpriteKey();
    }
}

void BrindlecoveButton::OnPointerEnter(const Input::PointerEventData&)
{
    _hovered = true;
    Play(OnButtonEnterFeedback);
    // The same flag guards the restore in Exit, so a colour that hovering does not change is not
    // overwritten on leaving either.
    if (auto* label = text.Get(); label && highlightedChangeTextColor)
        label->SetColor(highlightedTextColor);
    if (auto* picture = image.Get(); picture && highlightedChangeColor)
        picture->SetColor(highlightedColor);
}

void BrindlecoveButton::Exit()
{
    _hovered = false;
    Play(OnButtonExitFeedback);
    if (auto* label = text.Get(); label && highlightedChangeTextColor)
        label->SetColor(initialTextColor);
    if (auto* picture = image.Get(); picture && highlightedChangeColor)
        picture->SetColor(initialSpriteColor);
}

void BrindlecoveButton::OnPointerExit(const Input::PointerEventData&) { Exit(); }

void BrindlecoveButton::Click()
{
    // Returns to the resting look before the handlers run, since one of them may hide this button.
    // It also clears the hover flag, so the highlight comes back only with the next pointer enter.
    Exit();
    // Every button clicks audibly; the clip comes with the program (content/audio/ui).
    Effects::SoundRequest click;
    click.clip = ClickClip;
    click.volume = 0.6f;
    (void)Effects::GetAudioPort().Play(click);
    Play(OnButtonClickFeedback);
    OnButtonClick.Invoke();
}

void BrindlecoveButton::OnPointerClick(const Input::PointerEventData&) { Click(); }

void BrindlecoveButton::OnPointerDown(const Input::PointerEventData&)
{
    // Pressing has its own flags, so a button can react to presses without reacting to hover, or
    // the reverse.
    if (auto* label = text.Get(); label && pressedChangeTextColor)
        label->SetColor(pressedTextColor);
    if (auto* picture = image.Get(); picture && pressedChangeColor)
        picture->SetColor(pressedColor);
    Play(OnButtonPressedFeedback);
    OnButtonPressed.Invoke();
}

void BrindlecoveButton::OnPointerUp(const Input::PointerEventData&)
{
    // Back to the hover look while still over the button, else to rest.
    if (auto* label = text.Get(); label && pressedChangeTextColor)
        label->SetColor(_hovered && highlightedChangeTextColor ? highlightedTextColor : initialTextColor);
    // The image follows its own highlight flag: with highlightedChangeColor off, it goes back to
    // its initial colour even while the pointer is over it.
    if (auto* picture = image.Get(); picture && pressedChangeColor)
        picture->SetColor(_hovered && highlightedChangeColor ? highlightedColor : initialSpriteColor);
    Play(OnButtonReleasedFeedback);
    OnButtonReleased.Invoke();
}

// Looks up the local player on each call, so the choice follows the current detective: hovering as
// the ally with alternatives enabled gives spriteHover2. Without a local player the standard set
// is used. Normal leaves the switch and is handled by the last return.
const std::string& SpriteButton::SpriteFor(SpriteButtonState state) const noexcept
{
    const Player* player = Player::localPlayer();
    const bool ally = useAlternativeForAlly && player != nullptr && player->detective == Detective::Ally;
    switch (state) {
    case SpriteButtonState::Hover: return ally ? spriteHover2 : spriteHover;
    case SpriteButtonState::Pressed: return ally ? spritePressed2 : spritePressed;
    case SpriteButtonState::Normal: break;
    }
    return ally ? spriteNormal2 : spriteNormal;
}

void SpriteButton::Show(SpriteButtonState state)
{
    // A state with no sprite assigned leaves the current picture in place.
    if (auto* renderer = spriteRenderer.Get(); renderer && !SpriteFor(state).empty())
        renderer->SetSprite(SpriteFor(state));
}

void SpriteButton::Start()
{
    Show(SpriteButtonState::Normal);
    // The set of sprites depends on the player's detective, so a change of detective redraws the
    // button in its normal state.
    if (Player* player = Player::localPlayer())
        _detectiveChange = player->OnDetectiveChange.Subscribe([this] { Show(SpriteButtonState::Normal); });
}

// The subscribed callback captures this, so it must be dropped before the button is gone, or a
// later detective change would call into a destroyed object.
void SpriteButton::OnDestroy() { _detectiveChange.Unsubscribe(); }

void SpriteButton::OnPointerDown(const Input::PointerEventData&)
{
    isPressed = true;
    Show(SpriteButtonState::Pressed);
    Play(OnPointerDownFeedback);
    OnButtonDown.Invoke();
}

void SpriteButton::OnPointerUp(const Input::PointerEventData&)
{
    isPressed = false;
    Show(SpriteButtonState::Normal);
    Play(OnPointerUpFeedback);
    OnButtonUp.Invoke();
}

void SpriteButton::OnPointerEnter(const Input::PointerEventData&)
{
    Show(SpriteButtonState::Hover);
    Play(OnPointerEnterFeedback);
}

void SpriteButton::OnPointerExit(const Input::PointerEventData&)
{
    // Leaving during a press keeps the pressed sprite, because isPressed is cleared only on
    // release.
    Show(isPressed ? SpriteButtonState::Pressed : SpriteButtonState::Normal);
    Play(OnPointerExitFeedback);
}

void SpriteButton::OnPointerClick(const Input::PointerEventData&) { OnClick.Invoke(); }

// The two animators receive opposite values: toggled on sends true to onAnimator and false to
// offAnimator.
void Toggle::ApplyAnimators()
{
    if (auto* on = onAnimator.Get())
        on->SetToggle(isToggled);
    if (auto* off = offAnimator.Get())
        off->SetToggle(!isToggled);
}

// Shows the initial state without raising OnChange.
void Toggle::Start() { ApplyAnimators(); }

// State and animators change before OnChange, so listeners find the toggle up to date. There is no
// equality check: setting the current value notifies again.
void Toggle::SetToggle(bool value)
{
    isToggled = value;
    ApplyAnimators();
    OnChange.Invoke(isToggled);
}

void Toggle::OnPointerClick(const Input::PointerEventData&) { SetToggle(!isToggled); }

void OverlayButton::OnPointerEnter(const Input::PointerEventData&)
{
    if (auto* a = animator.Get())
        a->SetBool(HOVERED, true);
}

void OverlayButton::OnPointerExit(const Input::PointerEventData&)
{
    if (auto* a = animator.Get())
        a->SetBool(HOVERED, false);
}

void OverlayButton::OnPointerClick(const Input::PointerEventData&)
{
    // Close resets the cursor even when no zoom handler is wired. A hint button without a hints
    // callback does nothing.
    if (variant == Variant::Close) {
        if (auto* zoom = zoomHandler.Get())
            zoom->Hide();
        CursorController::Reset();
    } else if (variant == Variant::Hint && hints) {
        hints();
    }
}

} // namespace Brindlecove::UI
