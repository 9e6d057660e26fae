// SPDX-License-Identifier: MIT
#pragma once

#include <deque>

#include "game/level1/props/rotation_knob.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Level1::ValvePressure {

// The valve wheel. Each physics step samples how far it turned clockwise;
// every _syncDelay seconds the mean of the last _rotationsCount samples,
// times _speedMultiplier, is reported as the side's speed when it changed.
// The server alone turns speeds into pressure; nothing is predicted here.
class Knob final : public General::RotationKnob {
public:
    // Scene settings.
    Core::GameObject* _valveShadow = nullptr;  // copies the wheel's rotation every frame
    float _syncDelay = 0.5f;
    float _speedMultiplier = 1.2f;
    int _rotationsCount = 50;  // 50 steps of 20 ms: the speed is the last second's mean

    // The speed the next report would carry: |trunc(mean * multiplier)|, 0 for no samples.
    [[nodiscard]] int Speed() const noexcept;
    [[nodiscard]] int LastSyncedSpeed() const noexcept { return _lastSyncedSpeed; }
    [[nodiscard]] std::size_t SampleCount() const noexcept { return _rotations.size(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void FixedUpdate(float fixedDeltaTime) override;
    void Update(float deltaTime) override;

private:
    void Report(bool now);

    std::deque<float> _rotations;  // oldest first
    float _rotationLast = 0.0f;
    double _lastSyncTime = 0.0;
    int _lastSyncedSpeed = 0;
};

} // namespace Brindlecove::Level1::ValvePressure
