// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
// Declares a button whose click belongs to the press, not to the release.
class EffectSequence;
}

namespace Brindlecove::Level1::WalkieTalkie {

class PowerButton final : public Core::Component, public Input::IPointerHandler {
public:
    // Plain pointers that this class never deletes; either may stay null, and then that feedback
    // is skipped.
    Effects::EffectSequence* _pressFeedback = nullptr;
    Effects::EffectSequence* _releaseFeedback = nullptr;

    // Set by the Manager (SwitchPower).
    std::function<void()> ClickAction;

    void Press();
    void Release();

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::Level1::WalkieTalkie
