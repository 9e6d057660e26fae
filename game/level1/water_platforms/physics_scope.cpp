// SPDX-License-Identifier: MIT
#include "game/level1/water_platforms/physics_scope.hpp"

#include "engine/physics/physics2d.hpp"

namespace Brindlecove::Level1::Water::Physics {

// Awake creates a Physics2D only when none is current, and OnDestroy releases only that one, so a
// world made elsewhere is left alone.
PhysicsScope::PhysicsScope() = default;
// Defined here because unique_ptr needs the complete Physics2D type, which the header only
// declares.
PhysicsScope::~PhysicsScope() = default;

void PhysicsScope::Awake()
{
    if (Brindlecove::Physics::Physics2D::TryCurrent() == nullptr)
        _owned = std::make_unique<Brindlecove::Physics::Physics2D>(GetEngine());
}

void PhysicsScope::OnDestroy() { _owned.reset(); }

} // namespace Brindlecove::Level1::Water::Physics
