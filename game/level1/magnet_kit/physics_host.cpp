// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/physics_host.hpp"

#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/physics/physics2d.hpp"

namespace Brindlecove::Level1::Magnet {

Physics::Physics2D& PhysicsHost::Ensure(Core::Scene& scene)
{
    if (Physics::Physics2D* physics = Physics::Physics2D::TryCurrent()) return *physics;
    // Made here and not in Awake: bodies built before the scene wakes must find it.
    auto& host = scene.CreateObject(ObjectName).AddComponent<PhysicsHost>();
    host._physics = std::make_unique<Physics::Physics2D>(host.GetEngine());
    return *host._physics;
}

PhysicsHost::~PhysicsHost() = default;

} // namespace Brindlecove::Level1::Magnet
