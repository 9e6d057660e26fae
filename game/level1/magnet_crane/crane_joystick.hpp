// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <string>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/pointer_events.hpp"
#include "game/level1/magnet_crane/direction.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

class CraneSteeringController;

// The desk's stick, dragged by the pointer. A drag within the dead zone of
// its start is no way at all; beyond it along one axis is that way; a
// diagonal keeps the last way; letting go is none. The keys come in through
// ChangeDirection too, so stick and keys agree on the last way.
class CraneJoystick final : public Core::Component, public Input::IPointerHandler {
public:
    CraneSteeringController* _controller = nullptr;
    // The dead zone in reference pixels (of a 1080-pixel-high screen).
    float _joystickMoveOffset = 10.0f;
    // Its first sound entry takes the clip of the way pushed.
    Effects::EffectSequence* _moveJoystickFeedback = nullptr;
    Effects::EffectSequence* _releaseJoystickFeedback = nullptr;
    // Clips by way, Left, Right, Down, Up.
    std::array<std::string, 4> _moveClips;
    std::array<std::string, 4> _releaseClips;
    // The knob leans `_knobTravel` units the way pushed (the stick's look).
    Core::Handle<Core::GameObject> _knob;
    float _knobTravel = 0.25f;

    void ChangeDirection(Direction direction);
    [[nodiscard]] Direction CurrentDirection() const noexcept { return _previousDirection; }

    void OnBeginDrag(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    void OnEndDrag(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

protected:
    void Awake() override;

private:
    Core::Vec2 _dragStart{};
    Direction _previousDirection = Direction::None;
    Core::Vec2 _knobRest{};
};

} // namespace Brindlecove::Level1::Magnet
