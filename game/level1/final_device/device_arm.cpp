// SPDX-License-Identifier: MIT
#include "game/level1/final_device/device_arm.hpp"

#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::Level1::FinalDevice {

namespace {
// Turns an arm towards a target angle step by step and plays its motor, collision and holding
// effects. Move sets the target and speed, Update covers the distance, and Jump skips the turning.
void Play(Effects::EffectSequence* s)
{
    if (s != nullptr) s->Play();
}
void Stop(Effects::EffectSequence* s)
{
    if (s != nullptr && s->IsPlaying()) s->Stop();
}
// The arms turn inside -90..90 degrees, so the short way is the plain difference.
float Towards(float from, float to, float maxStep)
{
    const float d = to - from;
    // Landing on the target when it is within one step prevents overshooting. With a step of 5,
    // going from 10 to 12 gives 12, and from 10 to 30 gives 15.
    return std::fabs(d) <= maxStep ? to : from + (d > 0 ? maxStep : -maxStep);
}
} // namespace

// Starting from the current rotation keeps the arm still until the first Move or Jump.
void DeviceArm::Awake() { _destination = GetTransform().LocalRotation(); }

float DeviceArm::Angle() const noexcept { return GetTransform().LocalRotation(); }

void DeviceArm::Move(float tiltAngle, float speed, bool collided, std::int8_t collisionCounter)
{
    _destination = tiltAngle;
    _speed = speed;
    // A changed counter signals a collision event. Repeated calls with the same count only update
    // target and speed, so the effects don't replay.
    if (collisionCounter == _previousCollisionCount) return;
    _previousCollisionCount = collisionCounter;
    if (collisionCounter > 0 || collided) {
        Play(_collisionFeedback);
        ++_knocks;
    }
    // The side it hit: an arm turning anticlockwise knocks on its left.
    if (speed > 0)
        Play(_leftCollisionFeedback);
    else if (speed < 0)
        Play(_rightCollisionFeedback);
}

void DeviceArm::Jump(float tiltAngle)
{
    // Without the new destination, Update would turn the arm back to the old one.
    _destination = tiltAngle;
    GetTransform().SetLocalRotation(tiltAngle);
}

void DeviceArm::SetHoldingTogether(bool together)
{
    if (together)
        Play(_holdingTogetherFeedback);
    else
        Stop(_holdingTogetherFeedback);
}

void DeviceArm::Update(float deltaTime)
{
    // The sign of the speed doesn't affect the rate: -2 turns at twice the standard rate. Zero
    // falls back to the standard rate, so the arm still reaches its target.
    const float rate = _speed != 0.0f ? std::fabs(_speed) * _standardRotationSpeed : _standardRotationSpeed;
    const float from = Angle();
    const float to = Towards(from, _destination, rate * deltaTime);
    GetTransform().SetLocalRotation(to);
    SetMotor(to != from || _speed != 0.0f);
}

void DeviceArm::OnDisable() { SetMotor(false); }

void DeviceArm::SetMotor(bool on)
{
    // Update calls this every time, so only a change may start or stop the effect.
    if (on == _motorOn) return;
    _motorOn = on;
    if (on)
        Play(_motorFeedback);
    else
        Stop(_motorFeedback);
}

} // namespace Brindlecove::Level1::FinalDevice
