// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/magnet_joint.hpp"

#include <cmath>

#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace Brindlecove::Level1::Magnet {

namespace {

// Pins a load to a magnet with a hinge that lives from Attach to Detach. The joint id is the only
// state kept about the hold, and the current physics world is looked up on each call. InBody
// supplies the load's anchor by undoing the body's position and then its angle: a body at (1, 0)
// turned 90 degrees sees the world point (1, 2) as (2, 0).
Physics::Vec2 InBody(const Physics::PhysicsWorld& world, Physics::BodyId body, Physics::Vec2 worldPoint)
{
    const Physics::Vec2 d = worldPoint - world.Position(body);
    const float r = -world.Angle(body) * Core::kDegreesToRadians;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {d.x * c - d.y * s, d.x * s + d.y * c};
}

} // namespace

bool MagnetJoint::Attach(Physics::Rigidbody2D& load, Physics::Rigidbody2D& magnet)
{
    // Any earlier hold goes first, so a second hinge is not left behind and a failed attach holds
    // nothing.
    Detach();
    Physics::Physics2D* physics = Physics::Physics2D::TryCurrent();
    if (physics == nullptr || !load.HasBody() || !magnet.HasBody()) return false;
    Physics::PhysicsWorld& world = physics->World();
    const Physics::Vec2 pin = world.Position(magnet.Id());
    Physics::HingeJointDef def;
    def.body = load.Id();
    def.connectedBody = magnet.Id();
    // Both anchors name the same world point, the magnet's centre, so the new hinge has no gap to
    // close.
    def.anchor = InBody(world, def.body, pin);
    def.connectedAnchor = {0, 0};
    def.useLimits = true;
    // The absolute value keeps lower at or below upper: a swingLimit of -15 still gives -15 to 15.
    def.lowerAngle = -std::abs(swingLimit);
    def.upperAngle = std::abs(swingLimit);
    _joint = world.CreateHingeJoint(def);
    return true;
}

void MagnetJoint::Detach() noexcept
{
    Physics::Physics2D* physics = Physics::Physics2D::TryCurrent();
    // A joint goes with either of its bodies: then there is nothing left to destroy.
    if (physics != nullptr && physics->World().IsValid(_joint)) physics->World().DestroyJoint(_joint);
    _joint = {};
}

bool MagnetJoint::IsAttached() const noexcept
{
    Physics::Physics2D* physics = Physics::Physics2D::TryCurrent();
    return physics != nullptr && physics->World().IsValid(_joint);
}

} // namespace Brindlecove::Level1::Magnet
