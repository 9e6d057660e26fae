// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/transform.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove {

// Shows that a prop or button takes clicks: a little larger while hovered,
// a little smaller while pressed, its own size otherwise. Scales its object
// from the scale it had when enabled (the object needs a PointerTarget,
// whose size is divided by the same factor so the place that takes the
// click stays put: a press at the edge is not lost by shrinking away).
class PressLook final : public Core::Component, public Input::IPointerHandler {
public:
    // 6 % either way reads as a response at 1280x720 without the prop
    // jumping into its neighbours (the radio keys sit 0.2 units apart).
    float hoverScale = 1.06f;
    float pressedScale = 0.94f;

    [[nodiscard]] bool Hovered() const noexcept { return _hovered; }
    [[nodiscard]] bool Pressed() const noexcept { return _pressed; }

    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Show();

    Core::Vec2 _restScale{1.0f, 1.0f};
    Core::Vec2 _restTargetSize{1.0f, 1.0f};
    float _restTargetRadius = 0.5f;
    bool _hovered = false;
    bool _pressed = false;
};

} // namespace Brindlecove
