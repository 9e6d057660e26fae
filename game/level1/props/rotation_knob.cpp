// SPDX-License-Identifier: MIT
#include "game/level1/props/rotation_knob.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/input_runtime.hpp"

namespace Brindlecove::Level1::General {

namespace {
// Turns pointer drags and held arrow keys into one continuous angle, currentDragAngle, which may
// run past a full turn. Both routes end in SetRotation, which turns the object, plays the ratchet
// and reports the angle. A drag goes from OnBeginDrag through OnDrag to OnEndDrag, while Update
// handles the keys and gives the same begin and end callbacks, so listeners need not tell the two
// apart.
constexpr float kRadToDeg = 57.29577951308232f;
}

// With the centre as `to`, a pointer to its right gives 0 and one straight above gives 90.
float RotationKnob::GetAngle(Core::Vec2 from, Core::Vec2 to) noexcept
{
    return std::atan2(from.y - to.y, from.x - to.x) * kRadToDeg;
}

float RotationKnob::WrapSigned(float degrees) noexcept
{
    // fmod keeps the sign of its input, hence the correction below. For 359 the steps are 539, 179
    // and finally -1; for -190 they are -10, 350 and 170.
    float wrapped = std::fmod(degrees + 180.0f, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    return wrapped - 180.0f;
}

float RotationKnob::Normalize360(float degrees) noexcept
{
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // A tiny negative angle plus 360 can round to exactly 360 in float, which would fall outside
    // the range.
    return wrapped >= 360.0f ? 0.0f : wrapped;
}

void RotationKnob::Awake() { currentDragAngle = GetGameObject().GetTransform().LocalRotation(); }

Core::Vec2 RotationKnob::Centre() const noexcept { return GetGameObject().GetTransform().Position(); }

void RotationKnob::SetRotation(float angle)
{
    auto& transform = GetGameObject().GetTransform();
    // Turning back and forth adds up, since the direction is dropped.
    const float turned = std::fabs(angle - currentDragAngle);
    currentDragAngle = angle;
    if (_rotateFeedback != nullptr && turned > 1e-4f) {
        _angleMoveProgress += turned;
        // The surplus is discarded: at a threshold of 10, two turns of 6 play once and counting
        // restarts from 0. A single large jump also plays once.
        if (_angleMoveProgress > _soundAngleTreshold) {
            _angleMoveProgress = 0.0f;
            _rotateFeedback->Play();
        }
    }
    // The object gets the folded angle and the listener the continuous one: 370 shows as 10 but is
    // reported as 370.
    transform.SetLocalRotation(Normalize360(angle));
    if (rotateAction) rotateAction(angle);
}

void RotationKnob::OnBeginDrag(const Input::PointerEventData& data)
{
    _dragging = true;
    startDragAngle = currentDragAngle;
    _angleInitial = currentDragAngle;
    // Turning is measured from where the pointer took hold, so the knob does not jump to the
    // pointer.
    _pointerAngle = GetAngle(data.worldPosition, Centre());
    _pointerTurned = 0.0f;
    if (beginDragAction) beginDragAction();
}

void RotationKnob::OnDrag(const Input::PointerEventData& data)
{
    if (!_dragging) return;
    // A pointer over the centre has no angle: keep the last one.
    const Core::Vec2 centre = Centre();
    const float dx = data.worldPosition.x - centre.x, dy = data.worldPosition.y - centre.y;
    if (dx * dx + dy * dy < 1e-6f) return;
    const float angle = GetAngle(data.worldPosition, centre);
    // The step between two pointer events, folded: atan2 jumps by 360 where
    // the pointer crosses the seam behind the centre, the turn does not.
    _pointerTurned += WrapSigned(angle - _pointerAngle);
    // Going from 179 to -179 is a raw step of -358, counted as +2. A step of more than half a turn
    // between two events is therefore read as the shorter way round.
    _pointerAngle = angle;
    SetRotation(_angleInitial + _pointerTurned);
}

void RotationKnob::OnEndDrag(const Input::PointerEventData&)
{
    // An end without a begin must not reach endDragAction.
    if (!_dragging) return;
    _dragging = false;
    if (endDragAction) endDragAction();
}

void RotationKnob::Update(float deltaTime)
{
    // A drag takes precedence, so keys cannot turn the knob under the pointer.
    if (_dragging) return;
    float direction = 0.0f;
    auto* runtime = Input::InputRuntime::TryCurrent();
    // If keys become unavailable during a turn, direction stays 0 and the turn ends as if the key
    // were released.
    if (runtime != nullptr && _keysAvailable && _keysAvailable()) {
        const auto& keys = runtime->System().state();
        // Left counts as positive, counter-clockwise. Both arrows together cancel out and also end
        // the turn.
        direction = (keys.IsKeyDown(Input::Key::LeftArrow) ? 1.0f : 0.0f) -
                    (keys.IsKeyDown(Input::Key::RightArrow) ? 1.0f : 0.0f);
    }
    if (direction != 0.0f) {
        if (!_keyTurning) {
            _keyTurning = true;
            // Set before the callback so that a listener already sees the new start angle.
            startDragAngle = currentDragAngle;
            if (beginDragAction) beginDragAction();
        }
        // Scaled by frame time: at 120 degrees per second, a frame of 1/60 second turns the knob 2
        // degrees.
        SetRotation(currentDragAngle + direction * _keyDegreesPerSecond * deltaTime);
    } else if (_keyTurning) {
        // Releasing the keys ends the turn as a released drag would.
        _keyTurning = false;
        if (endDragAction) endDragAction();
    }
}

} // namespace Brindlecove::Level1::General
