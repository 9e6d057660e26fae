// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::WalkieTalkie {

// The radio's up or down button. A press steps once at once and keeps
// stepping while held, faster and faster: with the defaults at 0, 0.5, 0.9,
// 1.3, 1.6, 1.9, 2.1, 2.3, 2.5 s and then every 0.1 s. The schedule is kept in
// 32-bit floats on purpose: after three 0.1 s cuts the wait is 0.20000002 s,
// still above the 0.2 s floor, so a fourth cut brings it to 0.1 s.
class NumberButton final : public Core::Component, public Input::IPointerHandler {
public:
    // Scene settings.
    int _valueChange = 0;
    float _initialChangeTime = 0.5f;
    float _minChangeTime = 0.2f;
    float _changeSpeedStep = 0.1f;
    float _changeSpeedTime = 0.5f;
    Effects::EffectSequence* _pressFeedback = nullptr;
    Effects::EffectSequence* _releaseFeedback = nullptr;

    // Set by the Manager.
    std::function<void(int)> HoldAction;
    std::function<void()> ClickAction;

    void Press();
    // Only a release ends a hold; leaving the button with the pointer does not.
    void Release();
    [[nodiscard]] bool IsHolding() const noexcept { return _repeat.IsRunning(); }

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;

private:
    Core::Sequence Repeat();
    void Step();

    Core::SequenceHandle _repeat;
};

} // namespace Brindlecove::Level1::WalkieTalkie
