// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Sliders {

// A press asks the server to move one brick one step: every press is one
// request, whether the brick can move or not (the server decides).
class BrickButton final : public Core::Component, public Input::IPointerHandler {
public:
    // Scene settings.
    int _brickId = 0;
    Effects::EffectSequence* _pressFeedback = nullptr;
    Effects::EffectSequence* _releaseFeedback = nullptr;
    // Set by the Manager: sends the move.
    std::function<void(int)> PressAction;

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::Level1::Sliders
