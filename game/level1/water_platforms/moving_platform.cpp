// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/moving_platform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/level1/props/rotation_knob.hpp"
#include "game/level1/props/slider_knob.hpp"
#include "game/network/send.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::Water::Physics {

using General::RotationKnob;

// Moves a platform body between two corner positions and turns it, driven by local knob drags or
// by an entry of the shared state. Initialize wires the knobs' callbacks: a drag goes straight to
// the body and stops the running animation of its kind, and a release sends the change.
// UpdatePlatform applies an entry at once or stores start and end values, which Update then
// interpolates over _moveTime. Animated turns go through the knob, whose rotateAction leads back
// to SetRotation.
Core::Vec2 MovingPlatform::GetMovePosition(Core::Vec2 percent, Core::Vec2 min, Core::Vec2 max) noexcept
{
    // The second clamp sorts its bounds, so a travel whose minimum lies above its maximum works
    // too: 0.25 of the way from 2 to -2 gives 1. It also trims rounding past either end.
    const auto axis = [](float p, float lo, float hi) {
        const float v = lo + std::clamp(p, 0.0f, 1.0f) * (hi - lo);
        return std::clamp(v, std::min(lo, hi), std::max(lo, hi));
    };
    return {axis(percent.x, min.x, max.x), axis(percent.y, min.y, max.y)};
}

float MovingPlatform::GetPercentValue(float value, float min, float max) noexcept
{
    // A travel of no length reads as 0 instead of dividing by zero. The result is not clamped, so
    // a value outside the travel gives a fraction below 0 or above 1.
    return max == min ? 0.0f : (value - min) / (max - min);
}

Core::Vec2 MovingPlatform::Position() const noexcept
{
    return _platform != nullptr ? _platform->GetTransform().LocalPosition() : Core::Vec2{};
}

void MovingPlatform::Place(Core::Vec2 position)
{
    if (_platform != nullptr) _platform->GetTransform().SetLocalPosition(position);
}

float MovingPlatform::X() const noexcept { return GetPercentValue(Position().x, _minPosition.x, _maxPosition.x); }
float MovingPlatform::Y() const noexcept { return GetPercentValue(Position().y, _minPosition.y, _maxPosition.y); }
float MovingPlatform::Angle() const noexcept
{
    return _platform != nullptr ? RotationKnob::Normalize360(_platform->GetTransform().LocalRotation()) : 0.0f;
}

void MovingPlatform::Initialize(float moveTime)
{
    _moveTime = moveTime;
    if (_horizontalSlider != nullptr) {
        _horizontalSlider->_moveTime = moveTime;
        _horizontalSlider->SetPosition(X(), false);
        _horizontalSlider->onDrag = [this](float f) { MoveHorizontally(f, true); };
        _horizontalSlider->onRelease = [this](float change) {
            Network::Send(Schema::Messages::MoveXWaterPhysicsPlatform{.index = _index, .change = change});
        };
    }
    if (_verticalSlider != nullptr) {
        _verticalSlider->_moveTime = moveTime;
        _verticalSlider->SetPosition(Y(), false);
        _verticalSlider->onDrag = [this](float f) { MoveVertically(f, true); };
        _verticalSlider->onRelease = [this](float change) {
            Network::Send(Schema::Messages::MoveYWaterPhysicsPlatform{.index = _index, .change = change});
        };
    }
    if (_rotationKnob != nullptr) {
        _rotationKnob->rotateAction = [this](float a) { SetRotation(a); };
        // The angle handed over is the body's own, so a call back through rotateAction finds
        // nothing to change in SetRotation and plays no feedback.
        _rotationKnob->SetRotation(Angle());
        _rotationKnob->startDragAngle = _rotationKnob->currentDragAngle;
        // A drag takes over from a running turn; otherwise Update would keep overwriting the
        // dragged angle.
        _rotationKnob->beginDragAction = [this] { _rotating = false; };
        _rotationKnob->endDragAction = [this] {
            Network::Send(Schema::Messages::RotateWaterPhysicsPlatform{
                .index = _index, .change = _rotationKnob->currentDragAngle - _rotationKnob->startDragAngle});
        };
    }
}

void MovingPlatform::Register() const
{
    // 0..360 as the knob reads it; the room keeps every angle signed.
    Network::Send(Schema::Messages::AddWaterPhysicsPlatform{
        .index = _index, .rotation = Angle(), .positionX = X(), .positionY = Y()});
}

void MovingPlatform::MoveHorizontally(float fraction, bool playFeedback)
{
    // Both axes share this flag, so a drag along one also stops an animated move along the other
    // where it stands.
    _moving = false;
    const Core::Vec2 at = Position();
    // Only x is taken from the result; the 0 for y is a filler, and the body keeps its present y.
    Place({GetMovePosition({fraction, 0}, _minPosition, _maxPosition).x, at.y});
    if (playFeedback && _moveFeedback != nullptr) _moveFeedback->Play();
}

void MovingPlatform::MoveVertically(float fraction, bool playFeedback)
{
    _moving = false;
    const Core::Vec2 at = Position();
    Place({at.x, GetMovePosition({0, fraction}, _minPosition, _maxPosition).y});
    if (playFeedback && _moveFeedback != nullptr) _moveFeedback->Play();
}

void MovingPlatform::SetRotation(float angle)
{
    if (_platform == nullptr) return;
    auto& t = _platform->GetTransform();
    const float target = RotationKnob::Normalize360(angle);
    // The difference is wrapped first, so a stored -170 matches a target of 190. Below a
    // thousandth of a degree nothing is written and no feedback plays.
    if (std::fabs(RotationKnob::WrapSigned(target - t.LocalRotation())) < 1e-3f) return;
    t.SetLocalRotation(target);
    if (_rotateFeedback != nullptr) _rotateFeedback->Play();
}

void MovingPlatform::UpdatePlatform(const Schema::WaterPhysicsPlatform& entry, bool overTime)
{
    const Core::Vec2 fraction{entry.positionX(), entry.positionY()};
    if (overTime) {
        // Starting from where the body stands now lets an entry that arrives in mid-move change
        // the course without a jump.
        _moveFrom = Position();
        _moveTo = GetMovePosition(fraction, _minPosition, _maxPosition);
        // The squared distance is compared, which saves a square root; the limit below equals
        // about 0.00001 units of distance.
        const float dx = _moveTo.x - _moveFrom.x, dy = _moveTo.y - _moveFrom.y;
        // Already there (the local drag that sent it): nothing plays again.
        _moving = dx * dx + dy * dy > 9.9999994e-11f;
        _moveElapsed = 0.0f;
        if (_moving && _moveFeedback != nullptr) _moveFeedback->Play();
    } else {
        _moving = false;
        MoveHorizontally(fraction.x, false);
        MoveVertically(fraction.y, false);
    }
    // A knob in the player's hand is left alone, although the body has already been given the
    // entry's position.
    if (_horizontalSlider != nullptr && !_horizontalSlider->IsDragging()) _horizontalSlider->SetPosition(fraction.x, overTime);
    if (_verticalSlider != nullptr && !_verticalSlider->IsDragging()) _verticalSlider->SetPosition(fraction.y, overTime);
    if (_rotationKnob == nullptr || _rotationKnob->IsDragging()) return;
    // The room's angle is signed; the knob counts on from where it stands.
    const float current = _rotationKnob->currentDragAngle;
    // Adding the wrapped difference takes the short way round: from 370 to an entry of 20, -350
    // wraps to 10, so the target is 380 and not 20.
    const float target = current + RotationKnob::WrapSigned(entry.rotation() - current);
    if (!overTime) {
        // An older turn still running would pull the knob back towards its own target on the next
        // Update.
        _rotating = false;
        _rotationKnob->SetRotation(target);
        return;
    }
    _rotateFrom = current;
    _rotateTo = target;
    _rotateElapsed = 0.0f;
    _rotating = std::fabs(target - current) > 1e-3f;
    if (_rotating && _rotateFeedback != nullptr) _rotateFeedback->Play();
}

void MovingPlatform::Update(float deltaTime)
{
    if (_moving) {
        _moveElapsed += deltaTime;
        // A move time of zero or less finishes in one frame without a division, and the clamp
        // keeps a long frame from overshooting.
        const float t = _moveTime > 0.0f ? std::clamp(_moveElapsed / _moveTime, 0.0f, 1.0f) : 1.0f;
        Place({_moveFrom.x + (_moveTo.x - _moveFrom.x) * t, _moveFrom.y + (_moveTo.y - _moveFrom.y) * t});
        if (t >= 1.0f) _moving = false;
    }
    if (_rotating && _rotationKnob != nullptr) {
        _rotateElapsed += deltaTime;
        const float t = _moveTime > 0.0f ? std::clamp(_rotateElapsed / _moveTime, 0.0f, 1.0f) : 1.0f;
        // Through the knob, so knob and platform turn together; quiet while animating.
        auto* feedback = _rotateFeedback;
        // SetRotation plays this feedback whenever it is set, so the pointer is hidden for the one
        // call below; UpdatePlatform has already played it when the turn began.
        _rotateFeedback = nullptr;
        _rotationKnob->SetRotation(_rotateFrom + (_rotateTo - _rotateFrom) * t);
        _rotateFeedback = feedback;
        if (t >= 1.0f) _rotating = false;
    }
}

} // namespace Brindlecove::Level1::Water::Physics
