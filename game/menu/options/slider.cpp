// SPDX-License-Identifier: MIT
#include "game/menu/options/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"

namespace Brindlecove::UI {
namespace {

// Keeps a value in 0..1 and places the knob and fill to match. Presses and drags both go through
// SetFromPointer to SetValue, which clamps, lays out and then notifies. Non-finite input becomes
// 0, which also keeps NaN out of the equality test in SetValue, where it would count as a change
// every time.
float Clamp01(float value) noexcept { return std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) : 0.0f; }

} // namespace

void Slider::SetValue(float value)
{
    // Compared after clamping, so dragging on past an end does not notify again.
    const float next = Clamp01(value);
    if (next == _value)
        return;
    _value = next;
    // Value and layout are updated before the callback, so a listener sees the slider in its new
    // state.
    Layout();
    if (onValueChanged)
        onValueChanged(_value);
}

void Slider::SetValueWithoutNotify(float value)
{
    _value = Clamp01(value);
    Layout();
}

void Slider::SetFromPointer(const Input::PointerEventData& data)
{
    // Guards the division below.
    if (width <= 0.0f)
        return;
    const Core::Vec2 local = GetTransform().InverseTransformPoint(data.worldPosition);
    // Local x is measured from the track's centre: with width 4.6, x = 1.15 gives 0.25 + 0.5 =
    // 0.75.
    SetValue(local.x / width + 0.5f);
}

void Slider::OnPointerDown(const Input::PointerEventData& data) { SetFromPointer(data); }

void Slider::OnDrag(const Input::PointerEventData& data) { SetFromPointer(data); }

void Slider::Layout()
{
    const float left = -0.5f * width;
    if (Core::GameObject* k = knob.Get())
        k->GetTransform().SetLocalPosition({left + _value * width, 0.0f});
    if (Core::GameObject* f = fill.Get()) {
        // The fill scales about its centre, so the centre moves to keep the left edge fixed. At
        // width 4.6 and value 0.25 it sits at -1.725 and covers -2.3 to -1.15, ending at the knob.
        f->GetTransform().SetLocalPosition({left + 0.5f * _value * width, 0.0f});
        // The small floor keeps the x scale from reaching zero.
        f->GetTransform().SetLocalScale({std::max(_value, 0.0001f), 1.0f});
    }
}

} // namespace Brindlecove::UI
