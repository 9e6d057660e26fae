// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Schema::Data {
struct WaterPhysicsData;
}

namespace Brindlecove::Level1::Water::Physics {

// The pour's numbers, shared by the puzzle's parts (waterPhysics in puzzles.json).
struct SettingsSO {
    float _spawningSpeed = 0.06f;              // seconds between two drops
    float _particleTorque = 0.0f;              // spin given to each new drop
    float _platformMoveTime = 0.35f;           // seconds of every animated platform or knob move
    float _checkPassedParticlesPeriod = 4.0f;  // seconds between two count reports
    float _particleLifeTime = 6.0f;            // a drop is recycled after this long
    int _maxParticlesInPool = 100;             // drops in existence at most

    [[nodiscard]] static SettingsSO FromData(const Schema::Data::WaterPhysicsData& data) noexcept;
};

} // namespace Brindlecove::Level1::Water::Physics
