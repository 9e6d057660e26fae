// SPDX-License-Identifier: MIT
#include "engine/physics/physics_world.hpp"

#include "engine/physics/physics_world_impl.hpp"

namespace Brindlecove::Physics {

// Creates hinges between two bodies, or between a body and the world's ground body, and changes
// them by id. The slot, not the Box2D joint, is the lasting record: it keeps the definition and
// the reference angle, while its joint pointer is null whenever the hinge is disabled. Setters
// therefore update the stored definition first and the live joint only if there is one. The
// reference angle is taken once, at creation: bodies at 30 and 10 degrees give 20, which then
// counts as hinge angle zero.
JointId PhysicsWorld::CreateHingeJoint(const HingeJointDef& def) {
    Impl& m = *_impl;
    b2Body* body = m.Body(def.body).body;
    b2Body* connected = def.connectedBody.IsNull() ? m.ground : m.Body(def.connectedBody).body;
    if (body == connected) throw std::invalid_argument("a hinge joint needs two different bodies");
    if (def.useLimits && def.lowerAngle > def.upperAngle) throw std::invalid_argument("hinge limits: lowerAngle must not exceed upperAngle");
    const std::uint32_t index = m.joints.Allocate();
    JointSlot& slot = m.joints.slots[index];
    slot.def = def;
    slot.referenceAngle = body->GetAngle() - connected->GetAngle();
    m.CreateJointObject(slot);
    return {index, slot.generation};
}

void PhysicsWorld::DestroyJoint(JointId id) {
    JointSlot& slot = _impl->Joint(id);
    // A disabled hinge has no Box2D joint but still occupies a slot to release.
    if (slot.joint) _impl->world.DestroyJoint(slot.joint);
    _impl->joints.Release(id.index);
}

bool PhysicsWorld::IsValid(JointId id) const noexcept { return _impl->joints.Valid(id); }

void PhysicsWorld::SetJointEnabled(JointId id, bool enabled) {
    JointSlot& slot = _impl->Joint(id);
    if (enabled == (slot.joint != nullptr)) return;
    if (enabled) {
        _impl->CreateJointObject(slot);
        // Box2D does not wake bodies when a joint is created, so a sleeping body would ignore the
        // new hinge.
        _impl->Body(slot.def.body).body->SetAwake(true);
    } else {
        _impl->world.DestroyJoint(slot.joint);
        // The null pointer is what marks the hinge as disabled; a stale one would be used by the
        // other methods.
        slot.joint = nullptr;
    }
}

bool PhysicsWorld::IsJointEnabled(JointId id) const { return _impl->Joint(id).joint != nullptr; }

float PhysicsWorld::JointAngle(JointId id) const {
    const JointSlot& slot = _impl->Joint(id);
    return slot.joint ? slot.joint->GetJointAngle() * kDegPerRad : 0.0f;
}

float PhysicsWorld::JointSpeed(JointId id) const {
    const JointSlot& slot = _impl->Joint(id);
    return slot.joint ? slot.joint->GetJointSpeed() * kDegPerRad : 0.0f;
}

void PhysicsWorld::SetJointLimits(JointId id, bool useLimits, float lowerAngle, float upperAngle) {
    if (useLimits && lowerAngle > upperAngle) throw std::invalid_argument("hinge limits: lowerAngle must not exceed upperAngle");
    JointSlot& slot = _impl->Joint(id);
    slot.def.useLimits = useLimits;
    slot.def.lowerAngle = lowerAngle;
    slot.def.upperAngle = upperAngle;
    // While disabled, the stored values are enough: enabling rebuilds the joint from them.
    if (!slot.joint) return;
    slot.joint->EnableLimit(useLimits);
    slot.joint->SetLimits(lowerAngle * kRadPerDeg, upperAngle * kRadPerDeg);
}

void PhysicsWorld::SetJointMotor(JointId id, bool useMotor, float speed, float maxTorque) {
    JointSlot& slot = _impl->Joint(id);
    slot.def.useMotor = useMotor;
    slot.def.motorSpeed = speed;
    slot.def.maxMotorTorque = maxTorque;
    if (!slot.joint) return;
    slot.joint->EnableMotor(useMotor);
    slot.joint->SetMotorSpeed(speed * kRadPerDeg);
    // Torque is force times distance and both scale with metres per unit, hence the square.
    slot.joint->SetMaxMotorTorque(maxTorque * _scale * _scale);
}

const HingeJointDef& PhysicsWorld::JointDef(JointId id) const { return _impl->Joint(id).def; }

} // namespace Brindlecove::Physics
