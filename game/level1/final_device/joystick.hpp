// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input_controls.hpp"
#include "engine/input/pointer_events.hpp"
#include "game/network/level1_enums.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::FinalDevice {

// The arms in the order of the shared record and of ArmSymbolNames.
inline constexpr int kArms = 4;

// One arm's joystick: a sideways drag tilts the stick and sends the arm's
// speed (tilt / maximum, a drag to the right turns it clockwise: negative);
// its two keys push it fully either way while held. Letting go always sends
// 0, so an arm never keeps drifting after the hand leaves the stick.
class Joystick final : public Core::Component, public Input::IPointerHandler {
public:
    ArmSymbol _armSymbol = ArmSymbol::Triangle;
    // The stick picture that tilts.
    Core::GameObject* _stickTransform = nullptr;
    float _maxRotation = 30.0f;
    // Degrees of tilt per reference pixel of drag (100 to a world unit).
    float _sensitivity = 0.5f;
    // A new speed goes out only this far from the last one sent.
    float _speedChangeTolerance = 0.1f;
    Effects::EffectSequence* _moveFeedback = nullptr;
    Effects::EffectSequence* _releaseFeedback = nullptr;
    // Held: full tilt to the left (speed +1) or to the right (speed -1).
    Input::Key _keyLeft = Input::Key::None;
    Input::Key _keyRight = Input::Key::None;

    // A drag as the pointer reports it, in world units.
    void BeginMove(Core::Vec2 world);
    void Move(Core::Vec2 world);
    void Release();

    [[nodiscard]] bool Moving() const noexcept { return _moving; }
    [[nodiscard]] float Tilt() const noexcept { return _tilt; }
    [[nodiscard]] float LastSentSpeed() const noexcept { return _previousSpeed; }

    void OnPointerDown(const Input::PointerEventData& data) override;
    void OnBeginDrag(const Input::PointerEventData& data) override;
    void OnDrag(const Input::PointerEventData& data) override;
    void OnEndDrag(const Input::PointerEventData& data) override;
    void OnPointerUp(const Input::PointerEventData& data) override;
    [[nodiscard]] bool HandlesDrag() const noexcept override { return true; }

protected:
    void Update(float deltaTime) override;
    // A stick left while held (the view turned, the room closed) lets go.
    void OnDisable() override;

private:
    void SetTilt(float tilt);
    void SendSpeed(float speed, bool always);

    Core::Vec2 _pressWorld{};
    Core::Vec2 _dragStart{};
    float _tilt = 0.0f;
    float _previousSpeed = 0.0f;
    bool _moving = false;
    int _keyHeld = 0; // -1 left, +1 right, 0 none
};

} // namespace Brindlecove::Level1::FinalDevice
