// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/input/input_action.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove {

// Turns an input action into a scene-wired response: OnPress fires on the
// action's started phase.
class PlayerInputOnPress final : public Core::Component {
public:
    Core::Event<> OnPress;
    void InputTrigger(const Input::CallbackContext& context);
};

// Writes pointer presses and releases of its object to the debug log, to
// find out which object a press reaches.
class OnPressTester final : public Core::Component, public Input::IPointerHandler {
public:
    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove

namespace Brindlecove {

// Raises onClick when its object is clicked or tapped: what a scene wires a
// plain clickable element to.
class PointerClickEvent final : public Core::Component, public Input::IPointerHandler {
public:
    Core::Event<> onClick;
    void OnPointerClick(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove
