// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::General {

// A knob the player turns by dragging round its centre (or by holding the
// left and right arrow keys while the scene lets keys act on it). Its angle
// is continuous, degrees counter-clockwise: a drag that passes the pointer
// through the ±180 seam of atan2 keeps counting instead of jumping a turn,
// so startDragAngle - currentDragAngle is the real turn of a drag.
class RotationKnob : public Core::Component, public Input::IPointerHandler {
public:
    // Scene settings.
    float _soundAngleTreshold = 10.0f;  // degrees of turning between two ratchet plays
    Effects::EffectSequence* _rotateFeedback = nullptr;
    // Degrees per second while an arrow key is held; right turns clockwise.
    float _keyDegreesPerSecond = 120.0f;
    // Keys turn the knob only while this says so; unset: never.
    std::function<bool()> _keysAvailable;

    // Called with the new angle whenever the angle is set (drag, keys, SetRotation).
    std::function<void(float)> rotateAction;
    std::function<void()> beginDragAction;
    std::function<void()> endDragAction;

    // The knob's angle (degrees, continuous) and its value when the current
    // or last drag began.
    float currentDragAngle = 0.0f;
    float startDragAngle = 0.0f;

    // Sets the knob to an absolute angle: turns its object, plays the ratchet
    // every _soundAngleTreshold degrees of turning, calls rotateAction.
    void SetRotation(float angle);
    [[nodiscard]] bool IsDragging() const noexcept { return _dragging; }
    // The angle folded into 0..360, as a dial reads it.
    [[nodiscard]] float NormalizedAngle() const noexcept { return Normalize360(currentDragAngle); }

    // The angle in degrees of the vector from `to` to `from`, in (-180, 180].
    [[nodiscard]] static float GetAngle(Core::Vec2 from, Core::Vec2 to) noexcept;
    [[nodiscard]] static float WrapSigned(float degrees) noexcept;  // into [-180, 180)
    [[nodiscard]] static float Normalize360(float degrees) noexcept;  // into [0, 360)

    void OnBeginDrag(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    void OnEndDrag(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

protected:
    void Awake() override;
    void Update(float deltaTime) override;

private:
    [[nodiscard]] Core::Vec2 Centre() const noexcept;

    float _angleInitial = 0.0f;      // knob angle at drag start
    float _pointerAngle = 0.0f;      // last pointer angle about the centre
    float _pointerTurned = 0.0f;     // pointer turn since drag start, unwrapped
    float _angleMoveProgress = 0.0f; // degrees since the last ratchet
    bool _dragging = false;
    bool _keyTurning = false;
};

} // namespace Brindlecove::Level1::General
