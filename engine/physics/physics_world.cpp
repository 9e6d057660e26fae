// SPDX-License-Identifier: MIT
#include "engine/physics/physics_world.hpp"

#include "engine/physics/physics_world_impl.hpp"


namespace Brindlecove::Physics {

// Owns the Box2D world and wraps its bodies behind ids, converting units and degrees to metres and
// radians on the way in and back on the way out. Setters mostly act on the Box2D body at once, but
// MovePosition and MoveRotation only note a target in the body's slot, which the next Step turns
// into motion. Contact events gather in a queue until TakeEvents empties it. The scale is checked
// before the implementation is built, because every conversion depends on it.
PhysicsWorld::PhysicsWorld(WorldDef def) : _scale(def.metresPerUnit) {
    if (!(def.metresPerUnit > 0.0f) || !std::isfinite(def.metresPerUnit)) {
        throw std::invalid_argument("WorldDef.metresPerUnit must be a positive number");
    }
    _impl = std::make_unique<Impl>(def, _scale);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    Impl& m = *_impl;
    // Also catches NaN. The divisions by dt below need a positive value, and pending moves simply
    // wait for the next real step.
    if (!(dt > 0.0f)) return;
    for (BodySlot& slot : m.bodies.slots) {
        if (!slot.live) continue;
        // Moving by velocity rather than teleporting lets contacts feel the motion. A target 1
        // metre away with a 0.02 s step gives 50 metres per second.
        if (slot.movePosition) slot.body->SetLinearVelocity((1.0f / dt) * (slot.targetPosition - slot.body->GetPosition()));
        // The difference is not wrapped: from 350 degrees, a target of 10 turns back by 340, while
        // 370 turns forward by 20.
        if (slot.moveRotation) slot.body->SetAngularVelocity((slot.targetAngle - slot.body->GetAngle()) / dt);
    }
    m.world.Step(dt, m.def.velocityIterations, m.def.positionIterations);
    for (BodySlot& slot : m.bodies.slots) {
        if (!slot.live || (!slot.movePosition && !slot.moveRotation)) continue;
        // Land exactly on the target and stop: a move is one step long.
        const b2Vec2 p = slot.movePosition ? slot.targetPosition : slot.body->GetPosition();
        const float a = slot.moveRotation ? slot.targetAngle : slot.body->GetAngle();
        // Contacts or Box2D's limit on travel per step can leave the body short of its target. A
        // part of the pose that was not requested keeps the solver's result.
        slot.body->SetTransform(p, a);
        if (slot.movePosition) slot.body->SetLinearVelocity(b2Vec2_zero);
        if (slot.moveRotation) slot.body->SetAngularVelocity(0.0f);
        slot.movePosition = slot.moveRotation = false;
    }
}

// The exchange leaves an empty queue, so each event is handed out once and those caused while
// handling this batch land in the next.
std::vector<ContactEvent> PhysicsWorld::TakeEvents() { return std::exchange(_impl->events, {}); }

Vec2 PhysicsWorld::Gravity() const noexcept { return _impl->ToU(_impl->world.GetGravity()); }
void PhysicsWorld::SetGravity(Vec2 gravity) noexcept { _impl->world.SetGravity(_impl->ToM(gravity)); }

BodyId PhysicsWorld::CreateBody(const BodyDef& def) {
    if (!Finite(def.position) || !Finite(def.linearVelocity) || !std::isfinite(def.angle) || !std::isfinite(def.angularVelocity)) {
        throw std::invalid_argument("BodyDef has a non-finite position, angle or velocity");
    }
    Impl& m = *_impl;
    b2BodyDef bd;
    bd.type = ToB2(def.type);
    bd.position = m.ToM(def.position);
    bd.angle = def.angle * kRadPerDeg;
    bd.linearVelocity = m.ToM(def.linearVelocity);
    bd.angularVelocity = def.angularVelocity * kRadPerDeg;
    bd.linearDamping = def.linearDrag;
    bd.angularDamping = def.angularDrag;
    bd.gravityScale = def.gravityScale;
    bd.fixedRotation = def.fixedRotation;
    bd.bullet = def.bullet;
    bd.awake = def.awake;
    bd.enabled = def.enabled;
    const std::uint32_t index = m.bodies.Allocate();
    // Stored one higher so that zero, Box2D's default user data, can mean no slot.
    bd.userData.pointer = index + 1;
    BodySlot& slot = m.bodies.slots[index];
    slot.body = m.world.CreateBody(&bd);
    slot.userId = def.userId;
    return {index, slot.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& m = *_impl;
    BodySlot& slot = m.Body(id);
    // Joints go first, because Box2D's DestroyBody would free the attached ones itself and leave
    // their slots with dangling pointers. Matching on the definition also finds disabled hinges,
    // which have no Box2D joint to follow.
    for (std::uint32_t i = 0; i < m.joints.slots.size(); ++i) {
        JointSlot& j = m.joints.slots[i];
        if (!j.live || (j.def.body != id && j.def.connectedBody != id)) continue;
        if (j.joint) m.world.DestroyJoint(j.joint);
        m.joints.Release(i);
    }
    // Box2D reports the exits of touching contacts from inside DestroyBody,
    // so the collider slots must still resolve until it returns.
    std::vector<std::uint32_t> fixtures;
    // The indices are copied out now because the fixtures are freed together with the body.
    for (b2Fixture* f = slot.body->GetFixtureList(); f; f = f->GetNext()) {
        fixtures.push_back(static_cast<std::uint32_t>(f->GetUserData().pointer - 1));
    }
    m.world.DestroyBody(slot.body);
    for (std::uint32_t index : fixtures) m.colliders.Release(index);
    m.bodies.Release(id.index);
}

bool PhysicsWorld::IsValid(BodyId id) const noexcept { return _impl->bodies.Valid(id); }

std::size_t PhysicsWorld::BodyCount() const noexcept {
    // Freed slots stay in the array for reuse: 5 slots with 2 free means 3 bodies.
    return _impl->bodies.slots.size() - _impl->bodies.free.size();
}

Vec2 PhysicsWorld::Position(BodyId id) const { return _impl->ToU(_impl->Body(id).body->GetPosition()); }
float PhysicsWorld::Angle(BodyId id) const { return _impl->Body(id).body->GetAngle() * kDegPerRad; }

void PhysicsWorld::SetTransform(BodyId id, Vec2 position, float angle) {
    if (!Finite(position) || !std::isfinite(angle)) throw std::invalid_argument("SetTransform: non-finite pose");
    // Teleports without touching velocities or a pending move; such a move still runs from the new
    // pose in the next step.
    _impl->Body(id).body->SetTransform(_impl->ToM(position), angle * kRadPerDeg);
}

Vec2 PhysicsWorld::LinearVelocity(BodyId id) const { return _impl->ToU(_impl->Body(id).body->GetLinearVelocity()); }
void PhysicsWorld::SetLinearVelocity(BodyId id, Vec2 v) { _impl->Body(id).body->SetLinearVelocity(_impl->ToM(v)); }
float PhysicsWorld::AngularVelocity(BodyId id) const { return _impl->Body(id).body->GetAngularVelocity() * kDegPerRad; }
void PhysicsWorld::SetAngularVelocity(BodyId id, float w) { _impl->Body(id).body->SetAngularVelocity(w * kRadPerDeg); }

Vec2 PhysicsWorld::VelocityAtPoint(BodyId id, Vec2 worldPoint) const {
    return _impl->ToU(_impl->Body(id).body->GetLinearVelocityFromWorldPoint(_impl->ToM(worldPoint)));
}

void PhysicsWorld::MovePosition(BodyId id, Vec2 position) {
    BodySlot& slot = _impl->Body(id);
    // Only the last target set before a step counts. Position and rotation have separate flags, so
    // either can be moved alone.
    slot.movePosition = true;
    slot.targetPosition = _impl->ToM(position);
}

void PhysicsWorld::MoveRotation(BodyId id, float angle) {
    BodySlot& slot = _impl->Body(id);
    slot.moveRotation = true;
    slot.targetAngle = angle * kRadPerDeg;
}

void PhysicsWorld::ApplyForce(BodyId id, Vec2 force, Vec2 worldPoint) {
    // Mass is not scaled, so scaling the force scales the acceleration. At 0.5 metres per unit, a
    // force of 10 on 1 kg gives 5 metres, or 10 units, per second squared. The final argument
    // wakes a sleeping body.
    _impl->Body(id).body->ApplyForce(_impl->ToM(force), _impl->ToM(worldPoint), true);
}
void PhysicsWorld::ApplyForceToCenter(BodyId id, Vec2 force) { _impl->Body(id).body->ApplyForceToCenter(_impl->ToM(force), true); }
void PhysicsWorld::ApplyTorque(BodyId id, float torque) { _impl->Body(id).body->ApplyTorque(torque * _scale * _scale, true); }
void PhysicsWorld::ApplyLinearImpulse(BodyId id, Vec2 impulse, Vec2 worldPoint) {
    _impl->Body(id).body->ApplyLinearImpulse(_impl->ToM(impulse), _impl->ToM(worldPoint), true);
}

BodyType PhysicsWorld::Type(BodyId id) const { return FromB2(_impl->Body(id).body->GetType()); }
void PhysicsWorld::SetType(BodyId id, BodyType type) {
    BodySlot& slot = _impl->Body(id);
    slot.body->SetType(ToB2(type));
    // Box2D recomputes the mass from densities on a type change, which would drop a mass set by
    // SetMass.
    _impl->ApplyMassOverride(slot);
}

float PhysicsWorld::Mass(BodyId id) const { return _impl->Body(id).body->GetMass(); }
void PhysicsWorld::SetMass(BodyId id, float mass) {
    if (!(mass > 0.0f) || !std::isfinite(mass)) throw std::invalid_argument("SetMass: the mass must be a positive number");
    BodySlot& slot = _impl->Body(id);
    // Remembered in the slot, since adding or removing colliders and changing the type need to
    // apply it again.
    slot.massOverride = mass;
    _impl->ApplyMassOverride(slot);
}
Vec2 PhysicsWorld::WorldCenterOfMass(BodyId id) const { return _impl->ToU(_impl->Body(id).body->GetWorldCenter()); }
void PhysicsWorld::SetLinearDrag(BodyId id, float drag) { _impl->Body(id).body->SetLinearDamping(drag); }
void PhysicsWorld::SetAngularDrag(BodyId id, float drag) { _impl->Body(id).body->SetAngularDamping(drag); }
void PhysicsWorld::SetGravityScale(BodyId id, float scale) { _impl->Body(id).body->SetGravityScale(scale); }
void PhysicsWorld::SetFixedRotation(BodyId id, bool fixed) { _impl->Body(id).body->SetFixedRotation(fixed); }
void PhysicsWorld::SetBodyEnabled(BodyId id, bool enabled) { _impl->Body(id).body->SetEnabled(enabled); }
bool PhysicsWorld::IsBodyEnabled(BodyId id) const { return _impl->Body(id).body->IsEnabled(); }
bool PhysicsWorld::IsAwake(BodyId id) const { return _impl->Body(id).body->IsAwake(); }
void PhysicsWorld::WakeUp(BodyId id) { _impl->Body(id).body->SetAwake(true); }
std::uint64_t PhysicsWorld::BodyUserId(BodyId id) const { return _impl->Body(id).userId; }

std::uint64_t PhysicsWorld::StateHash() const {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < size; ++i) {
            hash ^= bytes[i];
            hash *= 1099511628211ull;
        }
    };
    for (std::uint32_t i = 0; i < _impl->bodies.slots.size(); ++i) {
        const BodySlot& slot = _impl->bodies.slots[i];
        if (!slot.live) continue;
        const b2Transform& t = slot.body->GetTransform();
        const b2Vec2 v = slot.body->GetLinearVelocity();
        // Seven floats in a row have no padding, so no indeterminate bytes reach the hash. Bit
        // patterns count: 0.0 and -0.0 hash differently.
        const float values[] = {t.p.x, t.p.y, t.q.s, t.q.c, v.x, v.y, slot.body->GetAngularVelocity()};
        // Mixing in the slot index makes the same state in a different slot give a different hash.
        mix(&i, sizeof i);
        mix(values, sizeof values);
    }
    return hash;
}

} // namespace Brindlecove::Physics
