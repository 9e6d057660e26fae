// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

// A cog of a machine that turns one way or the other while it runs. Its
// object spins at `_degreesPerSecond` (counter-clockwise for left); the
// effects add the sounds and anything else the scene gives them.
class Gear final : public Core::Component {
public:
    Effects::EffectSequence* _rotateLeft = nullptr;
    Effects::EffectSequence* _rotateRight = nullptr;
    Effects::EffectSequence* _move = nullptr;
    Effects::EffectSequence* _stop = nullptr;
    float _degreesPerSecond = 90.0f;

    void RotateLeft();
    void RotateRight();
    // Stops both turning effects and plays `_stop`, only when the gear was
    // turning: a resting gear has nothing to stop and stays quiet.
    void StopFeedbacks();
    // +1 turning left, -1 right, 0 resting.
    [[nodiscard]] int Turning() const noexcept { return _turning; }

protected:
    void Update(float deltaTime) override;

private:
    void Turn(int direction, Effects::EffectSequence* feedback);

    int _turning = 0;
};

} // namespace Brindlecove::Level1::Magnet
