// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/crane_joystick.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "game/level1/magnet_crane/crane_steering_controller.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {

// Turns pointer drags into one crane direction at a time. The pointer callbacks all end in
// ChangeDirection, which drops repeats, then plays the sound, leans the knob and tells the
// controller. _previousDirection serves both as that filter and as the last way handed to
// FromDrag.
constexpr float kReferenceHeight = 1080.0f;

void PlayWithClip(Effects::EffectSequence* feedback, const std::string& clip)
{
    if (feedback == nullptr) return;
    if (auto* sound = feedback->Find<Effects::SoundEffect>()) sound->SetClip(clip);
    feedback->Play();
}

} // namespace

void CraneJoystick::Awake()
{
    if (const auto* knob = _knob.Get()) _knobRest = knob->GetTransform().LocalPosition();
}

void CraneJoystick::ChangeDirection(Direction direction)
{
    if (direction == _previousDirection) return;
    if (direction != Direction::None) {
        // None has no clip, hence the minus one: the four ways must have the values 1 to 4 in the
        // clips' order.
        PlayWithClip(_moveJoystickFeedback, _moveClips[static_cast<std::size_t>(direction) - 1]);
    } else if (_previousDirection != Direction::None) {
        PlayWithClip(_releaseJoystickFeedback, _releaseClips[static_cast<std::size_t>(_previousDirection) - 1]);
    }
    // Measured from the rest position, so successive leans do not add up.
    if (auto* knob = _knob.Get()) knob->GetTransform().SetLocalPosition(_knobRest + VectorOf(direction) * _knobTravel);
    if (_controller != nullptr) _controller->MoveCrane(direction);
    _previousDirection = direction;
}

void CraneJoystick::OnBeginDrag(const Input::PointerEventData& data) { _dragStart = data.position; }

void CraneJoystick::OnDrag(const Input::PointerEventData& data)
{
    // Screen pixels run down and scale with the window: up and reference pixels here.
    const float scale = data.screenHeight > 0.0f ? kReferenceHeight / data.screenHeight : 1.0f;
    // On a 540-pixel-high screen the scale is 2: a 6-pixel drag counts as 12 and passes a dead
    // zone of 10.
    const Core::Vec2 d{(data.position.x - _dragStart.x) * scale, (_dragStart.y - data.position.y) * scale};
    ChangeDirection(FromDrag(d, _joystickMoveOffset, _previousDirection));
}

void CraneJoystick::OnEndDrag(const Input::PointerEventData&) { ChangeDirection(Direction::None); }
// When both callbacks arrive for one release, the second finds None already set and does nothing.
void CraneJoystick::OnPointerUp(const Input::PointerEventData&) { ChangeDirection(Direction::None); }

} // namespace Brindlecove::Level1::Magnet
