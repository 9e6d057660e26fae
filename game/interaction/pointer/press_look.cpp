// SPDX-License-Identifier: MIT
#include "game/interaction/pointer/press_look.hpp"

#include "engine/core/game_object.hpp"
#include "engine/input/pointer_target.hpp"

namespace Brindlecove {

// Scales an object by its hover and press state and divides its pointer target by the same factor.
// OnEnable records the resting values; each pointer handler sets one flag and calls Show, which
// starts from those values again, so factors do not pile up.
void PressLook::OnEnable()
{
    _restScale = GetGameObject().GetTransform().LocalScale();
    if (const auto* target = GetGameObject().GetComponent<Input::PointerTarget>())
    {
        _restTargetSize = {target->size.x, target->size.y};
        _restTargetRadius = target->radius;
    }
    _hovered = false;
    _pressed = false;
}

void PressLook::OnDisable()
{
    // A prop hidden while hovered (a close-up closing) comes back at rest.
    _hovered = false;
    _pressed = false;
    Show();
}

void PressLook::OnPointerEnter(const Input::PointerEventData&)
{
    _hovered = true;
    Show();
}

void PressLook::OnPointerExit(const Input::PointerEventData&)
{
    _hovered = false;
    Show();
}

void PressLook::OnPointerDown(const Input::PointerEventData&)
{
    _pressed = true;
    Show();
}

void PressLook::OnPointerUp(const Input::PointerEventData&)
{
    _pressed = false;
    Show();
}

void PressLook::Show()
{
    // Pressed wins over hovered.
    const float factor = _pressed ? pressedScale : _hovered ? hoverScale : 1.0f;
    GetGameObject().GetTransform().SetLocalScale({_restScale.x * factor, _restScale.y * factor});
    if (auto* target = GetGameObject().GetComponent<Input::PointerTarget>())
    {
        // At factor 0.94 a target 1.0 wide becomes about 1.064, and 1.064 * 0.94 is 1.0 again. The
        // factor must not be zero.
        target->size = {_restTargetSize.x / factor, _restTargetSize.y / factor};
        target->radius = _restTargetRadius / factor;
    }
}

} // namespace Brindlecove
