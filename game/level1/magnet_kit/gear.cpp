// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/gear.hpp"

#include "engine/core/transform.hpp"
#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {
// Spins a gear by a signed direction that Turn sets, Update applies to the local rotation and
// StopFeedbacks clears. Effects start and stop only when that direction changes, so a caller may
// repeat the same request every frame.
void Stop(Effects::EffectSequence* e)
{
    if (e != nullptr) e->Stop();
}
void Play(Effects::EffectSequence* e)
{
    if (e != nullptr) e->Play();
}
} // namespace

void Gear::Turn(int direction, Effects::EffectSequence* feedback)
{
    if (_turning == direction) return;
    // A reversal need not pass through StopFeedbacks: the opposite turning effect is ended here.
    Stop(direction > 0 ? _rotateRight : _rotateLeft);
    _turning = direction;
    Play(feedback);
    Play(_move);
}

void Gear::RotateLeft() { Turn(1, _rotateLeft); }
void Gear::RotateRight() { Turn(-1, _rotateRight); }

void Gear::StopFeedbacks()
{
    if (_turning == 0) return;
    _turning = 0;
    Stop(_rotateLeft);
    Stop(_rotateRight);
    Stop(_move);
    Play(_stop);
}

void Gear::Update(float deltaTime)
{
    if (_turning == 0) return;
    Core::Transform& t = GetTransform();
    // At 90 degrees per second, a 0.02 s frame adds 1.8 degrees turning left and takes off 1.8
    // turning right.
    t.SetLocalRotation(t.LocalRotation() + static_cast<float>(_turning) * _degreesPerSecond * deltaTime);
}

} // namespace Brindlecove::Level1::Magnet
