// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::FinalDevice {

// The detective's submit button: held down (pointer or key) it tells the room
// this side holds; both held with the arms on a stage's angles solve it.
class SubmitButton final : public Core::Component, public Input::IPointerHandler {
public:
    Effects::EffectSequence* _pressFeedback = nullptr;
    Effects::EffectSequence* _releaseFeedback = nullptr;
    Input::Key _key = Input::Key::None;

    void Press();
    void Release();
    [[nodiscard]] bool Held() const noexcept { return _held; }

    void OnPointerDown(const Input::PointerEventData&) override { Press(); }
    void OnPointerUp(const Input::PointerEventData&) override { Release(); }

protected:
    void Update(float deltaTime) override;
    // A button left while held lets go, so the partner is not left waiting on a hold that is gone.
    void OnDisable() override;

private:
    bool _held = false;
    bool _keyDown = false;
};

} // namespace Brindlecove::Level1::FinalDevice
