// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::UI {

// A horizontal 0..1 slider: pressing or dragging on its track sets the value
// from the pointer's position. The track is `width` world units wide,
// centred on the object; the knob child follows the value.
class Slider final : public Core::Component, public Input::IPointerHandler {
public:
    float width = 6.0f;
    Core::Handle<Core::GameObject> knob;
    Core::Handle<Core::GameObject> fill;  // scaled along x with the value
    std::function<void(float)> onValueChanged;

    [[nodiscard]] float Value() const noexcept { return _value; }
    // Clamped to 0..1; notifies onValueChanged when the value changed.
    void SetValue(float value);
    // For code that shows a stored value: no notification.
    void SetValueWithoutNotify(float value);

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

private:
    void SetFromPointer(const Input::PointerEventData& data);
    void Layout();
    float _value = 1.0f;
};

} // namespace Brindlecove::UI
