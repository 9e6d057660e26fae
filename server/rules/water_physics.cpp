// SPDX-License-Identifier: MIT
#include "server/rules/water_physics.hpp"

#include "schema/level1_devices.hpp"
#include "server/rules/puzzle_data.hpp"

#include <algorithm>
#include <string>

namespace Brindlecove::Server::Rules {

bool AddWaterPhysicsPlatform(Schema::WaterPhysics& water, const WaterPhysicsData& data, std::string_view index,
                             float rotation, float positionX, float positionY)
{
    auto& platforms = water.platforms();
    if (platforms.Contains(index)) return true;
    if (static_cast<int>(platforms.Count()) >= data.maxPlatforms) return false;
    auto& platform = platforms.Emplace(std::string(index));
    platform.SetIndex(std::string(index));
    platform.SetRotation(static_cast<float>(std::clamp<double>(rotation, data.rotationMin, data.rotationMax)));
    platform.SetPositionX(static_cast<float>(std::clamp<double>(positionX, data.positionMin, data.positionMax)));
    platform.SetPositionY(static_cast<float>(std::clamp<double>(positionY, data.positionMin, data.positionMax)));
    return true;
}

bool MoveWaterPhysicsPlatform(Schema::WaterPhysics& water, const WaterPhysicsData& data, std::string_view index,
                              PlatformAxis axis, double change)
{
    auto* platform = water.platforms().Find(index);
    if (platform == nullptr) return false;
    switch (axis) {
    case PlatformAxis::Rotation:
        platform->SetRotation(
            static_cast<float>(std::clamp(platform->rotation() + change, data.rotationMin, data.rotationMax)));
        break;
    case PlatformAxis::X:
        platform->SetPositionX(
            static_cast<float>(std::clamp(platform->positionX() + change, data.positionMin, data.positionMax)));
        break;
    case PlatformAxis::Y:
        platform->SetPositionY(
            static_cast<float>(std::clamp(platform->positionY() + change, data.positionMin, data.positionMax)));
        break;
    }
    return true;
}

void SetPassedWaterParticles(Schema::WaterPhysics& water, const WaterPhysicsData& data, Side side, long long count)
{
    const auto value = ClampInt8(std::max(0LL, count));
    const bool solved = count >= data.particlesToSolve;
    if (IsAlly(side)) {
        water.SetPassedParticlesA(value);
        if (solved) water.SetSolvedForPlayerA(true);
    } else {
        water.SetPassedParticlesB(value);
        if (solved) water.SetSolvedForPlayerB(true);
    }
}

} // namespace Brindlecove::Server::Rules
