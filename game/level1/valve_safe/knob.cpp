// SPDX-License-Identifier: MIT
#include "game/level1/valve_safe/knob.hpp"

#include <cmath>

#include "engine/effects/effect_sequence.hpp"
#include "game/level1/valve_safe/manager.hpp"

namespace Brindlecove::Level1::ValveSafe {

void Knob::Initialize(Manager& safeController)
{
    _safeController = &safeController;
    _dynamicRotationPositionData = {};
    _registeredRotationPositionData = {};
    _currentAngle = currentDragAngle;
}

Knob::Position Knob::ZoneOf(float x) const noexcept
{
    const float o = _rotationPositionOffset;
    const auto around = [&](float centre) { return x >= centre - o && x <= centre + o; };
    if (x <= std::fabs(_topPositionAngleStart - o) || x >= std::fabs(_topPositionAngleEnd - o)) return Position::Top;
    if (around(_leftPositionAngle)) return Position::Left;
    if (around(_bottomPositionAngle)) return Position::Bottom;
    if (around(_rightPositionAngle)) return Position::Right;
    return Position::None;
}

void Knob::OnBeginDrag(const Input::PointerEventData& data)
{
    RotationKnob::OnBeginDrag(data);
    _currentAngle = currentDragAngle;
}

void Knob::OnDrag(const Input::PointerEventData& data)
{
    RotationKnob::OnDrag(data);
    Step();
}

void Knob::OnEndDrag(const Input::PointerEventData& data)
{
    RotationKnob::OnEndDrag(data);
    if (_rotateEndFeedback != nullptr) _rotateEndFeedback->Play();
}

void Knob::Update(float deltaTime)
{
    RotationKnob::Update(deltaTime);
    // Keys turn the dial outside any drag; their steps record moves as well.
    if (!IsDragging() && currentDragAngle != _currentAngle) Step();
}

void Knob::Step()
{
    // The knob's angle is continuous, so a step across the 0/360 mark keeps
    // its true direction (folded 0..360 angles would read it backwards).
    const float previous = _currentAngle;
    // A drag's first event is also its begin and turns nothing: without a
    // turn there is no direction to record (it would read as Right).
    if (currentDragAngle == previous) return;
    _currentAngle = currentDragAngle;
    const auto direction = previous - _currentAngle < 0.0f ? RotationDirection::Left : RotationDirection::Right;
    const Position zone = ZoneOf(NormalizedAngle());
    _dynamicRotationPositionData = {direction, zone};
    if (zone == Position::None || zone == _registeredRotationPositionData.position) return;
    _registeredRotationPositionData = _dynamicRotationPositionData;
    if (_safeController != nullptr) _safeController->Record(_registeredRotationPositionData);
}

std::optional<Knob::RotationDirection> Knob::DirectionNamed(std::string_view name) noexcept
{
    if (name == "Left") return RotationDirection::Left;
    if (name == "Right") return RotationDirection::Right;
    return std::nullopt;
}

std::optional<Knob::Position> Knob::PositionNamed(std::string_view name) noexcept
{
    if (name == "Left") return Position::Left;
    if (name == "Right") return Position::Right;
    if (name == "Top") return Position::Top;
    if (name == "Bottom") return Position::Bottom;
    return std::nullopt;
}

} // namespace Brindlecove::Level1::ValveSafe
