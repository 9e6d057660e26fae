// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Level1::CatMouse {

// One on-screen key of the computer's pad. The manager repeats a held key,
// as it does a held keyboard key; the button only says when it goes down and
// up. Leaving the button with the pointer held does not release it.
class PadButton final : public Core::Component, public Input::IPointerHandler {
public:
    std::function<void()> _onPress;
    std::function<void()> _onRelease;

    void OnPointerDown(const Input::PointerEventData&) override
    {
        if (_onPress) _onPress();
    }
    void OnPointerUp(const Input::PointerEventData&) override
    {
        if (_onRelease) _onRelease();
    }
};

} // namespace Brindlecove::Level1::CatMouse
