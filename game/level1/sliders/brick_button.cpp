// SPDX-License-Identifier: MIT
#include "game/level1/sliders/brick_button.hpp"

#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::Level1::Sliders {

// Hands a press to PressAction with this button's brick id, and plays the press and release
// feedbacks; the action and both feedbacks may be unset.
void BrickButton::OnPointerDown(const Input::PointerEventData&)
{
    if (PressAction) PressAction(_brickId);
    if (_pressFeedback != nullptr) _pressFeedback->Play();
}

void BrickButton::OnPointerUp(const Input::PointerEventData&)
{
    if (_releaseFeedback != nullptr) _releaseFeedback->Play();
}

} // namespace Brindlecove::Level1::Sliders
