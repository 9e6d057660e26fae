// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Level1::General {

// A knob dragged along one axis of its parent between two local positions.
// Its value is the fraction of the way from the minimum to the maximum
// (0..1); a drag moves it at once and reports every step, a release reports
// the change since the press (also 0), and SetPosition moves it from outside,
// at once or over moveTime seconds.
class SliderKnob : public Core::Component, public Input::IPointerHandler {
public:
    enum class Type : std::uint8_t { Horizontal = 0, Vertical = 1 };

    // Scene settings: the axis and the knob's travel, in its parent's space.
    Type _sliderType = Type::Horizontal;
    Core::Vec2 _minPosition{};
    Core::Vec2 _maxPosition{1.0f, 0.0f};
    float _moveTime = 0.3f;

    // Each drag step with the new fraction; each release with the change since the press.
    std::function<void(float)> onDrag;
    std::function<void(float)> onRelease;

    [[nodiscard]] float Percent() const noexcept { return _currentDragPercent; }
    [[nodiscard]] bool IsDragging() const noexcept { return _dragging; }
    void SetPosition(float percent, bool overTime);

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnBeginDrag(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    void OnEndDrag(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

protected:
    void Update(float deltaTime) override;

private:
    [[nodiscard]] Core::Vec2 At(float percent) const noexcept;
    [[nodiscard]] float Axis(Core::Vec2 v) const noexcept { return _sliderType == Type::Horizontal ? v.x : v.y; }
    [[nodiscard]] Core::Vec2 ParentLocal(Core::Vec2 world) const noexcept;

    float _currentDragPercent = 0.0f;
    float _startDragPercent = 0.0f;
    float _clickOffset = 0.0f;
    bool _dragging = false;
    // A timed move: from, to, elapsed; none when _moving is false.
    bool _moving = false;
    Core::Vec2 _moveFrom{}, _moveTo{};
    float _moveElapsed = 0.0f;
};

} // namespace Brindlecove::Level1::General
