// SPDX-License-Identifier: MIT
// Private to the physics library: the Box2D side of PhysicsWorld, shared by
// its translation units (bodies, colliders, joints).
#pragma once

#include "engine/physics/physics_world.hpp"

#include <box2d/box2d.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace Brindlecove::Physics {

namespace Detail {

// Backs the engine's body, collider and joint ids with Box2D objects. An id names a slot in a
// reusable array plus a generation, which tells a live id from one whose slot was since released.
// Box2D objects lead back to their slots through user data holding the index plus one, so a
// contact callback can turn fixtures into ids. Lengths are multiplied by one scale on the way into
// Box2D and divided by it on the way out. Contacts are queued as pairs of events, one for each
// side.
constexpr float kRadPerDeg = 3.14159265358979323846f / 180.0f;
constexpr float kDegPerRad = 180.0f / 3.14159265358979323846f;

inline b2BodyType ToB2(BodyType type) noexcept {
    switch (type) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
    }
    // Reached only by a value outside the enumerators, which is then treated as dynamic.
    return b2_dynamicBody;
}

inline BodyType FromB2(b2BodyType type) noexcept {
    switch (type) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    default: return BodyType::Dynamic;
    }
}

inline bool Finite(Vec2 v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y); }

// Storage in which an index keeps its meaning: released slots stay in place and are reused, and
// the vector grows only when the free list is empty. That growth can move the slots, so a
// reference into them must not be held across Allocate.
template <class Slot>
struct SlotArray {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> free;

    std::uint32_t Allocate() {
        if (!free.empty()) {
            const std::uint32_t index = free.back();
            free.pop_back();
            slots[index].live = true;
            return index;
        }
        slots.emplace_back();
        slots.back().live = true;
        return static_cast<std::uint32_t>(slots.size() - 1);
    }
    // Puts the slot back to its defaults except for a raised generation. After id {3, 1} is
    // released, slot 3 holds generation 2; the next Allocate returns 3 again and the old id fails
    // Valid because 1 is not 2. The index must be live: a second release would list it twice and
    // give one slot to two owners.
    void Release(std::uint32_t index) {
        Slot& s = slots[index];
        // Read before the reset below, which would put it back to 1.
        const std::uint32_t generation = s.generation + 1;
        s = Slot{};
        // 4294967295 + 1 wraps to 0, which is replaced by 1 so that no slot carries generation 0.
        s.generation = generation == 0 ? 1 : generation;
        free.push_back(index);
    }
    // The bounds test must come before the slot is read. The live flag is needed besides the
    // generation, because a released slot already carries the generation its next owner will get.
    template <class IdT>
    [[nodiscard]] bool Valid(IdT id) const noexcept {
        return !id.IsNull() && id.index < slots.size() && slots[id.index].live && slots[id.index].generation == id.generation;
    }
};

struct BodySlot {
    b2Body* body = nullptr;
    std::uint32_t generation = 1;
    bool live = false;
    std::uint64_t userId = 0;
    // Negative means no override: ApplyMassOverride then leaves the mass Box2D holds.
    float massOverride = -1.0f;
    bool movePosition = false;
    bool moveRotation = false;
    b2Vec2 targetPosition{0.0f, 0.0f};
    float targetAngle = 0.0f;
};

struct ColliderSlot {
    b2Fixture* fixture = nullptr;
    std::uint32_t generation = 1;
    bool live = false;
    BodyId body;
    std::string tag;
    std::uint64_t userId = 0;
    bool enabled = true;
    b2Filter filter;
};

struct JointSlot {
    b2RevoluteJoint* joint = nullptr;
    std::uint32_t generation = 1;
    bool live = false;
    HingeJointDef def;
    float referenceAngle = 0.0f;  // radians, fixed at first creation
};

} // namespace Detail

using namespace Detail;  // the three translation units of PhysicsWorld only

struct PhysicsWorld::Impl final : b2ContactListener {
    // The world keeps a raw pointer to this object as its listener, so the object must stay at one
    // address. The ground body uses the default definition, static at the origin, and stands in
    // for a missing connected body in joints.
    explicit Impl(const WorldDef& d, float scale)
        : def(d), s(scale), world(b2Vec2(d.gravity.x * scale, d.gravity.y * scale)) {
        world.SetContactListener(this);
        b2BodyDef groundDef;
        ground = world.CreateBody(&groundDef);
    }

    WorldDef def;
    // Box2D lengths per engine length, never zero because ToU divides by it. With 0.01, 250 engine
    // units become 2.5.
    float s;
    b2World world;
    b2Body* ground = nullptr;
    SlotArray<BodySlot> bodies;
    SlotArray<ColliderSlot> colliders;
    SlotArray<JointSlot> joints;
    std::vector<ContactEvent> events;

    [[nodiscard]] b2Vec2 ToM(Vec2 v) const noexcept { return {v.x * s, v.y * s}; }
    [[nodiscard]] Vec2 ToU(b2Vec2 v) const noexcept { return {v.x / s, v.y / s}; }

    // The reference points into the slot array and lasts only until a body is allocated or this
    // one is released.
    BodySlot& Body(BodyId id) {
        if (!bodies.Valid(id)) throw std::invalid_argument("physics body id is not valid: the body was destroyed or never existed (check IsValid)");
        return bodies.slots[id.index];
    }
    const BodySlot& Body(BodyId id) const { return const_cast<Impl*>(this)->Body(id); }
    ColliderSlot& Collider(ColliderId id) {
        if (!colliders.Valid(id)) throw std::invalid_argument("physics collider id is not valid: the collider or its body was destroyed (check IsValid)");
        return colliders.slots[id.index];
    }
    const ColliderSlot& Collider(ColliderId id) const { return const_cast<Impl*>(this)->Collider(id); }
    JointSlot& Joint(JointId id) {
        if (!joints.Valid(id)) throw std::invalid_argument("physics joint id is not valid: the joint or one of its bodies was destroyed (check IsValid)");
        return joints.slots[id.index];
    }
    const JointSlot& Joint(JointId id) const { return const_cast<Impl*>(this)->Joint(id); }

    // Needs nonzero user data, since 0 - 1 would wrap to a huge index; Report checks this first.
    // The generation comes from the slot, so the slot must still be held. Box2D calls EndContact
    // while it destroys a touching fixture, so a slot has to be released after its fixture, not
    // before.
    [[nodiscard]] ColliderId IdOf(b2Fixture* f) const noexcept {
        const auto index = static_cast<std::uint32_t>(f->GetUserData().pointer - 1);
        return {index, colliders.slots[index].generation};
    }
    [[nodiscard]] BodyId IdOf(b2Body* b) const noexcept {
        const auto index = static_cast<std::uint32_t>(b->GetUserData().pointer - 1);
        return {index, bodies.slots[index].generation};
    }

    // Builds the event as fixture A sees it, then mirrors it for B. For an end, the point, normal
    // and relative velocity keep the defaults of ContactEvent.
    void Report(b2Contact* contact, bool begin) {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (fa->GetUserData().pointer == 0 || fb->GetUserData().pointer == 0) return;
        const bool trigger = fa->IsSensor() || fb->IsSensor();
        ContactEvent a;
        a.kind = trigger ? (begin ? ContactKind::TriggerEnter : ContactKind::TriggerExit)
                         : (begin ? ContactKind::CollisionEnter : ContactKind::CollisionExit);
        a.self = IdOf(fa);
        a.other = IdOf(fb);
        a.selfBody = IdOf(fa->GetBody());
        a.otherBody = IdOf(fb->GetBody());
        a.selfUserId = colliders.slots[a.self.index].userId;
        a.otherUserId = colliders.slots[a.other.index].userId;
        if (begin) {
            // Sensors have no contact manifold, so A's centre of mass serves as the place to
            // sample velocities; the event's point and normal stay unset for them.
            b2Vec2 point = fa->GetBody()->GetWorldCenter();
            if (!trigger) {
                b2WorldManifold manifold;
                contact->GetWorldManifold(&manifold);
                point = manifold.points[0];
                a.normal = {manifold.normal.x, manifold.normal.y};
                a.point = ToU(point);
            }
            const b2Vec2 va = fa->GetBody()->GetLinearVelocityFromWorldPoint(point);
            const b2Vec2 vb = fb->GetBody()->GetLinearVelocityFromWorldPoint(point);
            // Velocity of the other side as seen from self: if A moves at (2, 0) and B rests, A's
            // event gets (-2, 0) and B's gets (2, 0).
            a.relativeVelocity = ToU(vb - va);
        }
        ContactEvent b = a;
        std::swap(b.self, b.other);
        std::swap(b.selfBody, b.otherBody);
        std::swap(b.selfUserId, b.otherUserId);
        b.relativeVelocity = -a.relativeVelocity;
        // Box2D's normal points from A to B, so negating it keeps it pointing from self to other
        // in both events.
        b.normal = -a.normal;
        // Only queued here, because Box2D forbids creating or destroying bodies during its contact
        // callbacks.
        events.push_back(a);
        events.push_back(b);
    }

    void BeginContact(b2Contact* contact) override { Report(contact, true); }
    void EndContact(b2Contact* contact) override { Report(contact, false); }

    // Sets the chosen mass and scales the rotational inertia to match. Box2D recomputes mass data
    // when fixtures or the body type change, so the override has to be applied again after either.
    void ApplyMassOverride(BodySlot& slot) {
        if (slot.massOverride < 0.0f || slot.body->GetType() != b2_dynamicBody) return;
        b2MassData md;
        slot.body->GetMassData(&md);
        const float m = slot.massOverride;
        const float c2 = b2Dot(md.center, md.center);
        // Box2D gives inertia about the body origin, so the offset part is removed, the rest
        // scaled, and the offset added back for the new mass. With mass 2, inertia 10 and centre
        // (1, 0), the central part is 10 - 2 = 8; a mass of 6 makes it 24, and 24 + 6 = 30 is set.
        // Zero mass skips the division.
        const float centreInertia = md.mass > 0.0f ? (md.I - md.mass * c2) * (m / md.mass) : 0.0f;
        md.mass = m;
        md.I = centreInertia + m * c2;
        slot.body->SetMassData(&md);
    }

    // Builds the Box2D joint from the slot alone, so it can be repeated from the same definition.
    // Body throws if either body is gone. Any earlier joint must already be destroyed, as its
    // pointer is overwritten.
    void CreateJointObject(JointSlot& slot) {
        const HingeJointDef& d = slot.def;
        b2Body* body = Body(d.body).body;
        b2Body* connected = d.connectedBody.IsNull() ? ground : Body(d.connectedBody).body;
        b2RevoluteJointDef jd;
        // Box2D measures the joint angle as B relative to A, so with the connected body as A,
        // limits and motor speed describe how the owning body turns.
        jd.bodyA = connected;
        jd.bodyB = body;
        // Anchors are local to their bodies. The ground sits unrotated at the origin, so without a
        // connected body this anchor is a world point.
        jd.localAnchorA = ToM(d.connectedAnchor);
        jd.localAnchorB = ToM(d.anchor);
        // Taken from the slot rather than measured now; otherwise a joint rebuilt after the bodies
        // had turned would shift its limits.
        jd.referenceAngle = slot.referenceAngle;
        jd.enableLimit = d.useLimits;
        jd.lowerAngle = d.lowerAngle * kRadPerDeg;
        jd.upperAngle = d.upperAngle * kRadPerDeg;
        jd.enableMotor = d.useMotor;
        jd.motorSpeed = d.motorSpeed * kRadPerDeg;
        // Torque contains length squared while mass is not scaled, hence the scale twice: with
        // 0.01, 20000 becomes 2.
        jd.maxMotorTorque = d.maxMotorTorque * s * s;
        jd.collideConnected = d.collideConnected;
        slot.joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&jd));
    }
};

} // namespace Brindlecove::Physics
