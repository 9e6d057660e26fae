// SPDX-License-Identifier: MIT
#include "game/level1/walkie_talkie/number_button.hpp"

#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::Level1::WalkieTalkie {

// Turns a press into one click and a run of value steps from a coroutine, whose waits shorten
// until Release stops it. A running series is stopped before a new one starts, so two never
// overlap.
void NumberButton::Press()
{
    if (ClickAction) ClickAction();
    if (_repeat.IsRunning()) StopSequence(_repeat);
    if (_pressFeedback != nullptr) _pressFeedback->Play();
    // An inactive or disabled button still clicks and plays its feedback, but starts no steps.
    if (IsActiveAndEnabled()) _repeat = StartSequence(Repeat());
}

void NumberButton::Release()
{
    if (_repeat.IsRunning()) StopSequence(_repeat);
    _repeat = {};
    if (_releaseFeedback != nullptr) _releaseFeedback->Play();
}

void NumberButton::OnPointerDown(const Input::PointerEventData&) { Press(); }
void NumberButton::OnPointerUp(const Input::PointerEventData&) { Release(); }

void NumberButton::Step()
{
    if (HoldAction) HoldAction(_valueChange);
}

Core::Sequence NumberButton::Repeat()
{
    float accumulated = 0.0f;
    float wait = _initialChangeTime;
    Step();
    co_await Core::WaitSeconds{static_cast<double>(wait)};
    for (;;) {
        // Counts the time waited since the last cut. With the defaults, one 0.5 s wait is enough
        // to cut to 0.4 s, but then two waits, 0.8 s together, pass before the cut to 0.3 s.
        accumulated += wait;
        if (accumulated >= _changeSpeedTime && wait > _minChangeTime) {
            accumulated = 0.0f;
            wait -= _changeSpeedStep;
        }
        Step();
        co_await Core::WaitSeconds{static_cast<double>(wait)};
    }
}

} // namespace Brindlecove::Level1::WalkieTalkie
