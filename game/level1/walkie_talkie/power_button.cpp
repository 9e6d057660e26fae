// SPDX-License-Identifier: MIT
#include "game/level1/walkie_talkie/power_button.hpp"

#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::Level1::WalkieTalkie {

// Turns pointer events on the button into feedback and a click: going down plays the press
// feedback and then calls ClickAction, coming up plays the release feedback alone.
void PowerButton::Press()
{
    if (_pressFeedback != nullptr) _pressFeedback->Play();
    if (ClickAction) ClickAction();
}

void PowerButton::Release()
{
    if (_releaseFeedback != nullptr) _releaseFeedback->Play();
}

void PowerButton::OnPointerDown(const Input::PointerEventData&) { Press(); }
void PowerButton::OnPointerUp(const Input::PointerEventData&) { Release(); }

} // namespace Brindlecove::Level1::WalkieTalkie
