// SPDX-License-Identifier: MIT
#include "game/level1/props/slider_knob.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"

namespace Brindlecove::Level1::General {

// Maps a fraction between 0 and 1 onto the line from _minPosition to _maxPosition, and a pointer
// back to a fraction. A press records the fraction and grip, the drag start cancels any timed
// move, and drag steps then place the knob directly. SetPosition stores a timed move for Update to
// play out, so _currentDragPercent already holds the target while the knob is still travelling.
Core::Vec2 SliderKnob::At(float percent) const noexcept
{
    const float t = std::clamp(percent, 0.0f, 1.0f);
    return {_minPosition.x + (_maxPosition.x - _minPosition.x) * t,
            _minPosition.y + (_maxPosition.y - _minPosition.y) * t};
}

Core::Vec2 SliderKnob::ParentLocal(Core::Vec2 world) const noexcept
{
    const auto* parent = GetGameObject().GetTransform().Parent();
    return parent != nullptr ? parent->InverseTransformPoint(world) : world;
}

void SliderKnob::SetPosition(float percent, bool overTime)
{
    _currentDragPercent = std::clamp(percent, 0.0f, 1.0f);
    auto& transform = GetGameObject().GetTransform();
    // A _moveTime of zero must end here, because Update divides by it.
    if (!overTime || !GetGameObject().ActiveInHierarchy() || _moveTime <= 0.0f) {
        _moving = false;
        transform.SetLocalPosition(At(_currentDragPercent));
        return;
    }
    _moving = true;
    // Starting from where the knob stands lets a call in mid-move carry on without a jump.
    _moveFrom = transform.LocalPosition();
    _moveTo = At(_currentDragPercent);
    _moveElapsed = 0.0f;
}

void SliderKnob::OnPointerDown(const Input::PointerEventData& data)
{
    // The grip is taken at the press: the drag only begins 10 px later.
    _startDragPercent = _currentDragPercent;
    // Knob at 0.4 and pointer at 0.45 give -0.05; OnDrag adds it, so a pointer at 0.65 puts the
    // knob at 0.6.
    _clickOffset = Axis(GetGameObject().GetTransform().LocalPosition()) - Axis(ParentLocal(data.worldPosition));
}

void SliderKnob::OnBeginDrag(const Input::PointerEventData&)
{
    _dragging = true;
    _moving = false;
}

void SliderKnob::OnDrag(const Input::PointerEventData& data)
{
    if (!_dragging) return;
    const float lo = Axis(_minPosition), hi = Axis(_maxPosition);
    if (hi == lo) return;
    const float at = Axis(ParentLocal(data.worldPosition)) + _clickOffset;
    // Also holds when the maximum lies below the minimum: from 2 to -2, a knob at 1 gives -1 / -4
    // = 0.25.
    const float percent = std::clamp((at - lo) / (hi - lo), 0.0f, 1.0f);
    _currentDragPercent = percent;
    GetGameObject().GetTransform().SetLocalPosition(At(percent));
    if (onDrag) onDrag(percent);
}

void SliderKnob::OnEndDrag(const Input::PointerEventData&)
{
    if (!_dragging) return;
    _dragging = false;
    // Pressed at 0.2 and let go at 0.7, this reports 0.5.
    if (onRelease) onRelease(_currentDragPercent - _startDragPercent);
}

void SliderKnob::Update(float deltaTime)
{
    if (!_moving) return;
    _moveElapsed += deltaTime;
    const float t = std::clamp(_moveElapsed / _moveTime, 0.0f, 1.0f);
    auto& transform = GetGameObject().GetTransform();
    transform.SetLocalPosition({_moveFrom.x + (_moveTo.x - _moveFrom.x) * t, _moveFrom.y + (_moveTo.y - _moveFrom.y) * t});
    if (t >= 1.0f) _moving = false;
}

} // namespace Brindlecove::Level1::General
