// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

#include "server/rules/side.hpp"

#include <string_view>

namespace Brindlecove::Schema {
class WaterPhysics;
}

namespace Brindlecove::Server::Rules {

enum class PlatformAxis : std::uint8_t { Rotation, X, Y };

// The angle in [-180, 180), where every stored platform rotation lies.
[[nodiscard]] double WrapPlatformAngle(double degrees) noexcept;
// Creates the platform entry when none exists (at most maxPlatforms); an
// existing entry keeps its values. The rotation is taken in the data's
// [rotationMin, rotationMax] (signed or the clients' 0..360) and stored
// wrapped. False when the board is full.
bool AddWaterPhysicsPlatform(Schema::WaterPhysics& water, const WaterPhysicsData& data, std::string_view index,
                             float rotation, float positionX, float positionY);
// Adds change to one value: a position kept inside the data's bounds, the
// rotation wrapped. False for an unknown platform.
bool MoveWaterPhysicsPlatform(Schema::WaterPhysics& water, const WaterPhysicsData& data, std::string_view index,
                              PlatformAxis axis, double change);
// The sender's own count (capped at 127); its side is solved once the count
// reaches particlesToSolve, and stays solved.
void SetPassedWaterParticles(Schema::WaterPhysics& water, const WaterPhysicsData& data, Side side, long long count);

// The water physics: platforms and particle counts, "waterPhysics".
[[nodiscard]] const Module& WaterPhysicsModule();

} // namespace Brindlecove::Server::Rules
