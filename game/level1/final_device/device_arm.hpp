// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>

#include "engine/core/component.hpp"
#include "game/level1/final_device/joystick.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::FinalDevice {

// One arm of the device as the server turns it: the arm's object rotates
// towards the record's tilt angle, at the arm's speed (or a standard rate
// when the arm has stopped, so it settles on the server's angle), with its
// motor heard while it moves. A new collision count plays the knock.
class DeviceArm final : public Core::Component {
public:
    ArmSymbol _symbol = ArmSymbol::Triangle;
    // Loops while the arm moves (its sound entry loops and stops with the sequence).
    Effects::EffectSequence* _motorFeedback = nullptr;
    Effects::EffectSequence* _collisionFeedback = nullptr;
    Effects::EffectSequence* _leftCollisionFeedback = nullptr;
    Effects::EffectSequence* _rightCollisionFeedback = nullptr;
    Effects::EffectSequence* _holdingTogetherFeedback = nullptr;
    float _standardRotationSpeed = 45.0f; // degrees per second

    // The record's values, as the manager reads them on every change.
    void Move(float tiltAngle, float speed, bool collided, std::int8_t collisionCounter);
    // Straight onto the angle, no motion (on connecting).
    void Jump(float tiltAngle);
    void SetHoldingTogether(bool together);

    [[nodiscard]] float Angle() const noexcept;
    [[nodiscard]] float Destination() const noexcept { return _destination; }
    [[nodiscard]] bool MotorOn() const noexcept { return _motorOn; }
    [[nodiscard]] int Knocks() const noexcept { return _knocks; }

protected:
    void Awake() override;
    void Update(float deltaTime) override;
    void OnDisable() override;

private:
    void SetMotor(bool on);

    float _destination = 0.0f;
    float _speed = 0.0f;
    std::int8_t _previousCollisionCount = 0;
    bool _motorOn = false;
    int _knocks = 0;
};

} // namespace Brindlecove::Level1::FinalDevice
