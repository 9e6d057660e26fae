// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/settings_so.hpp"

#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Level1::Water::Physics {

// Converts the puzzle data to settings by position, so the values must follow the order of the
// struct's fields; two swapped floats would still compile. Nothing is range-checked here.
SettingsSO SettingsSO::FromData(const Schema::Data::WaterPhysicsData& d) noexcept
{
    return {static_cast<float>(d.spawningSpeed),   static_cast<float>(d.particleTorque),
            static_cast<float>(d.platformMoveTime), static_cast<float>(d.checkPassedParticlesPeriod),
            static_cast<float>(d.particleLifeTime), d.maxParticlesInPool};
}

} // namespace Brindlecove::Level1::Water::Physics
