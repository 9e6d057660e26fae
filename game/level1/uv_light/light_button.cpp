// SPDX-License-Identifier: MIT
#include "game/level1/uv_light/light_button.hpp"

#include "engine/effects/effect_sequence.hpp"
#include "game/network/send.hpp"

namespace Brindlecove::Level1::UVLight {

// Turns the button into hold messages for the room. Pointer events and OnDisable all go through
// Press and Release, which keep the flag, the message and the feedback together.
void LightButton::Press()
{
    _held = true;
    Network::Send(Schema::Messages::SetUVLightHolding{.holding = true});
    if (_pressFeedback != nullptr) _pressFeedback->Play();
}

void LightButton::Release()
{
    _held = false;
    Network::Send(Schema::Messages::SetUVLightHolding{.holding = false});
    if (_releaseFeedback != nullptr) _releaseFeedback->Play();
}

void LightButton::OnPointerDown(const Input::PointerEventData&) { Press(); }
void LightButton::OnPointerUp(const Input::PointerEventData&) { Release(); }

void LightButton::OnDisable()
{
    // After an ordinary release _held is already false, so no second message goes out.
    if (_held) Release();
}

} // namespace Brindlecove::Level1::UVLight
