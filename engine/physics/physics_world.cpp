// SPDX-License-Identifier: MIT
#include "engine/physics/physics_world.hpp"

#include <box2d/box2d.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace Brindlecove::Physics {

namespace {

constexpr float kRadPerDeg = 3.14159265358979323846f / 180.0f;
constexpr float kDegPerRad = 180.0f / 3.14159265358979323846f;

b2BodyType ToB2(BodyType type) noexcept {
    switch (type) {
    case BodyType::Static: return b2_staticBody;
    case BodyType::Kinematic: return b2_kinematicBody;
    case BodyType::Dynamic: return b2_dynamicBody;
    }
    return b2_dynamicBody;
}

BodyType FromB2(b2BodyType type) noexcept {
    switch (type) {
    case b2_staticBody: return BodyType::Static;
    case b2_kinematicBody: return BodyType::Kinematic;
    default: return BodyType::Dynamic;
    }
}

bool Finite(Vec2 v) noexcept { return std::isfinite(v.x) && std::isfinite(v.y); }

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
    void Release(std::uint32_t index) {
        Slot& s = slots[index];
        const std::uint32_t generation = s.generation + 1;
        s = Slot{};
        s.generation = generation == 0 ? 1 : generation;
        free.push_back(index);
    }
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

} // namespace

struct PhysicsWorld::Impl final : b2ContactListener {
    explicit Impl(const WorldDef& d, float scale)
        : def(d), s(scale), world(b2Vec2(d.gravity.x * scale, d.gravity.y * scale)) {
        world.SetContactListener(this);
        b2BodyDef groundDef;
        ground = world.CreateBody(&groundDef);
    }

    WorldDef def;
    float s;
    b2World world;
    b2Body* ground = nullptr;
    SlotArray<BodySlot> bodies;
    SlotArray<ColliderSlot> colliders;
    SlotArray<JointSlot> joints;
    std::vector<ContactEvent> events;

    [[nodiscard]] b2Vec2 ToM(Vec2 v) const noexcept { return {v.x * s, v.y * s}; }
    [[nodiscard]] Vec2 ToU(b2Vec2 v) const noexcept { return {v.x / s, v.y / s}; }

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

    [[nodiscard]] ColliderId IdOf(b2Fixture* f) const noexcept {
        const auto index = static_cast<std::uint32_t>(f->GetUserData().pointer - 1);
        return {index, colliders.slots[index].generation};
    }
    [[nodiscard]] BodyId IdOf(b2Body* b) const noexcept {
        const auto index = static_cast<std::uint32_t>(b->GetUserData().pointer - 1);
        return {index, bodies.slots[index].generation};
    }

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
            a.relativeVelocity = ToU(vb - va);
        }
        ContactEvent b = a;
        std::swap(b.self, b.other);
        std::swap(b.selfBody, b.otherBody);
        std::swap(b.selfUserId, b.otherUserId);
        b.relativeVelocity = -a.relativeVelocity;
        b.normal = -a.normal;
        events.push_back(a);
        events.push_back(b);
    }

    void BeginContact(b2Contact* contact) override { Report(contact, true); }
    void EndContact(b2Contact* contact) override { Report(contact, false); }

    void ApplyMassOverride(BodySlot& slot) {
        if (slot.massOverride < 0.0f || slot.body->GetType() != b2_dynamicBody) return;
        b2MassData md;
        slot.body->GetMassData(&md);
        const float m = slot.massOverride;
        const float c2 = b2Dot(md.center, md.center);
        const float centreInertia = md.mass > 0.0f ? (md.I - md.mass * c2) * (m / md.mass) : 0.0f;
        md.mass = m;
        md.I = centreInertia + m * c2;
        slot.body->SetMassData(&md);
    }

    void CreateJointObject(JointSlot& slot) {
        const HingeJointDef& d = slot.def;
        b2Body* body = Body(d.body).body;
        b2Body* connected = d.connectedBody.IsNull() ? ground : Body(d.connectedBody).body;
        b2RevoluteJointDef jd;
        jd.bodyA = connected;
        jd.bodyB = body;
        jd.localAnchorA = ToM(d.connectedAnchor);
        jd.localAnchorB = ToM(d.anchor);
        jd.referenceAngle = slot.referenceAngle;
        jd.enableLimit = d.useLimits;
        jd.lowerAngle = d.lowerAngle * kRadPerDeg;
        jd.upperAngle = d.upperAngle * kRadPerDeg;
        jd.enableMotor = d.useMotor;
        jd.motorSpeed = d.motorSpeed * kRadPerDeg;
        jd.maxMotorTorque = d.maxMotorTorque * s * s;
        jd.collideConnected = d.collideConnected;
        slot.joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&jd));
    }
};

PhysicsWorld::PhysicsWorld(WorldDef def) : _scale(def.metresPerUnit) {
    if (!(def.metresPerUnit > 0.0f) || !std::isfinite(def.metresPerUnit)) {
        throw std::invalid_argument("WorldDef.metresPerUnit must be a positive number");
    }
    _impl = std::make_unique<Impl>(def, _scale);
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::Step(float dt) {
    Impl& m = *_impl;
    if (!(dt > 0.0f)) return;
    for (BodySlot& slot : m.bodies.slots) {
        if (!slot.live) continue;
        if (slot.movePosition) slot.body->SetLinearVelocity((1.0f / dt) * (slot.targetPosition - slot.body->GetPosition()));
        if (slot.moveRotation) slot.body->SetAngularVelocity((slot.targetAngle - slot.body->GetAngle()) / dt);
    }
    m.world.Step(dt, m.def.velocityIterations, m.def.positionIterations);
    for (BodySlot& slot : m.bodies.slots) {
        if (!slot.live || (!slot.movePosition && !slot.moveRotation)) continue;
        // Land exactly on the target and stop: a move is one step long.
        const b2Vec2 p = slot.movePosition ? slot.targetPosition : slot.body->GetPosition();
        const float a = slot.moveRotation ? slot.targetAngle : slot.body->GetAngle();
        slot.body->SetTransform(p, a);
        if (slot.movePosition) slot.body->SetLinearVelocity(b2Vec2_zero);
        if (slot.moveRotation) slot.body->SetAngularVelocity(0.0f);
        slot.movePosition = slot.moveRotation = false;
    }
}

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
    bd.userData.pointer = index + 1;
    BodySlot& slot = m.bodies.slots[index];
    slot.body = m.world.CreateBody(&bd);
    slot.userId = def.userId;
    return {index, slot.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& m = *_impl;
    BodySlot& slot = m.Body(id);
    for (std::uint32_t i = 0; i < m.joints.slots.size(); ++i) {
        JointSlot& j = m.joints.slots[i];
        if (!j.live || (j.def.body != id && j.def.connectedBody != id)) continue;
        if (j.joint) m.world.DestroyJoint(j.joint);
        m.joints.Release(i);
    }
    // Box2D reports the exits of touching contacts from inside DestroyBody,
    // so the collider slots must still resolve until it returns.
    std::vector<std::uint32_t> fixtures;
    for (b2Fixture* f = slot.body->GetFixtureList(); f; f = f->GetNext()) {
        fixtures.push_back(static_cast<std::uint32_t>(f->GetUserData().pointer - 1));
    }
    m.world.DestroyBody(slot.body);
    for (std::uint32_t index : fixtures) m.colliders.Release(index);
    m.bodies.Release(id.index);
}

bool PhysicsWorld::IsValid(BodyId id) const noexcept { return _impl->bodies.Valid(id); }

std::size_t PhysicsWorld::BodyCount() const noexcept {
    return _impl->bodies.slots.size() - _impl->bodies.free.size();
}

Vec2 PhysicsWorld::Position(BodyId id) const { return _impl->ToU(_impl->Body(id).body->GetPosition()); }
float PhysicsWorld::Angle(BodyId id) const { return _impl->Body(id).body->GetAngle() * kDegPerRad; }

void PhysicsWorld::SetTransform(BodyId id, Vec2 position, float angle) {
    if (!Finite(position) || !std::isfinite(angle)) throw std::invalid_argument("SetTransform: non-finite pose");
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
    slot.movePosition = true;
    slot.targetPosition = _impl->ToM(position);
}

void PhysicsWorld::MoveRotation(BodyId id, float angle) {
    BodySlot& slot = _impl->Body(id);
    slot.moveRotation = true;
    slot.targetAngle = angle * kRadPerDeg;
}

void PhysicsWorld::ApplyForce(BodyId id, Vec2 force, Vec2 worldPoint) {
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
    _impl->ApplyMassOverride(slot);
}

float PhysicsWorld::Mass(BodyId id) const { return _impl->Body(id).body->GetMass(); }
void PhysicsWorld::SetMass(BodyId id, float mass) {
    if (!(mass > 0.0f) || !std::isfinite(mass)) throw std::invalid_argument("SetMass: the mass must be a positive number");
    BodySlot& slot = _impl->Body(id);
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

ColliderId PhysicsWorld::CreateCollider(BodyId bodyId, const ColliderDef& def) {
    Impl& m = *_impl;
    BodySlot& body = m.Body(bodyId);
    b2PolygonShape polygon;
    b2CircleShape circle;
    b2ChainShape chain;
    b2Shape* shape = nullptr;
    // Box2D merges points closer than half the linear slop and asserts on
    // degenerate shapes, so malformed input is refused here instead.
    const float weld = 0.5f * b2_linearSlop;
    switch (def.shape) {
    case ShapeKind::Box: {
        if (!(def.size.x > 0.0f && def.size.y > 0.0f) || !Finite(def.size) || !Finite(def.offset) || !std::isfinite(def.angle)) {
            throw std::invalid_argument("box collider needs a positive, finite size");
        }
        polygon.SetAsBox(0.5f * def.size.x * m.s, 0.5f * def.size.y * m.s, m.ToM(def.offset), def.angle * kRadPerDeg);
        shape = &polygon;
        break;
    }
    case ShapeKind::Circle:
        if (!(def.radius > 0.0f) || !std::isfinite(def.radius) || !Finite(def.offset)) {
            throw std::invalid_argument("circle collider needs a positive, finite radius");
        }
        circle.m_radius = def.radius * m.s;
        circle.m_p = m.ToM(def.offset);
        shape = &circle;
        break;
    case ShapeKind::Polygon: {
        const std::size_t n = def.points.size();
        if (n < 3 || n > static_cast<std::size_t>(b2_maxPolygonVertices)) {
            throw std::invalid_argument("polygon collider needs 3 to 8 points: split larger shapes into several colliders");
        }
        std::vector<b2Vec2> pts;
        for (Vec2 p : def.points) {
            if (!Finite(p)) throw std::invalid_argument("polygon collider has a non-finite point");
            pts.push_back(m.ToM(p));
        }
        float sign = 0.0f;
        for (std::size_t i = 0; i < n; ++i) {
            const b2Vec2 e1 = pts[(i + 1) % n] - pts[i];
            const b2Vec2 e2 = pts[(i + 2) % n] - pts[(i + 1) % n];
            if (e1.Length() < weld) throw std::invalid_argument("polygon collider has two points (almost) on top of each other");
            const float c = b2Cross(e1, e2);
            if (std::fabs(c) < b2_epsilon) continue;
            if (sign == 0.0f) sign = c;
            if ((c > 0.0f) != (sign > 0.0f)) throw std::invalid_argument("polygon collider is not convex: split it into convex colliders");
        }
        if (sign == 0.0f) throw std::invalid_argument("polygon collider has no area (its points are on one line)");
        polygon.Set(pts.data(), static_cast<int32>(n));
        shape = &polygon;
        break;
    }
    case ShapeKind::Chain: {
        const std::size_t n = def.points.size();
        if (n < (def.loop ? 3u : 2u)) throw std::invalid_argument("chain collider needs at least 2 points (3 for a loop)");
        std::vector<b2Vec2> pts;
        for (Vec2 p : def.points) {
            if (!Finite(p)) throw std::invalid_argument("chain collider has a non-finite point");
            pts.push_back(m.ToM(p));
        }
        for (std::size_t i = 1; i < n; ++i) {
            if ((pts[i] - pts[i - 1]).Length() < b2_linearSlop) throw std::invalid_argument("chain collider has two consecutive points too close together");
        }
        if (def.loop) {
            chain.CreateLoop(pts.data(), static_cast<int32>(n));
        } else {
            const b2Vec2 prev = pts.front() + (pts.front() - pts[1]);
            const b2Vec2 next = pts.back() + (pts.back() - pts[n - 2]);
            chain.CreateChain(pts.data(), static_cast<int32>(n), prev, next);
        }
        shape = &chain;
        break;
    }
    }
    if (!std::isfinite(def.density) || def.density < 0.0f) throw std::invalid_argument("collider density must be zero or positive");

    b2FixtureDef fd;
    fd.shape = shape;
    fd.density = def.density / (m.s * m.s);
    fd.friction = def.friction;
    fd.restitution = def.restitution;
    fd.isSensor = def.isSensor;
    fd.filter.categoryBits = def.categoryBits;
    fd.filter.maskBits = def.maskBits;
    const std::uint32_t index = m.colliders.Allocate();
    fd.userData.pointer = index + 1;
    ColliderSlot& slot = m.colliders.slots[index];
    slot.fixture = body.body->CreateFixture(&fd);
    slot.body = bodyId;
    slot.tag = def.tag;
    slot.userId = def.userId;
    slot.filter = fd.filter;
    m.ApplyMassOverride(body);
    return {index, slot.generation};
}

void PhysicsWorld::DestroyCollider(ColliderId id) {
    Impl& m = *_impl;
    ColliderSlot& slot = m.Collider(id);
    BodySlot& body = m.Body(slot.body);
    body.body->DestroyFixture(slot.fixture);  // reports exits while the slot still resolves
    m.colliders.Release(id.index);
    m.ApplyMassOverride(body);
}

bool PhysicsWorld::IsValid(ColliderId id) const noexcept { return _impl->colliders.Valid(id); }
BodyId PhysicsWorld::ColliderBody(ColliderId id) const { return _impl->Collider(id).body; }
const std::string& PhysicsWorld::Tag(ColliderId id) const { return _impl->Collider(id).tag; }
void PhysicsWorld::SetTag(ColliderId id, std::string tag) { _impl->Collider(id).tag = std::move(tag); }
bool PhysicsWorld::IsSensor(ColliderId id) const { return _impl->Collider(id).fixture->IsSensor(); }
void PhysicsWorld::SetSensor(ColliderId id, bool sensor) { _impl->Collider(id).fixture->SetSensor(sensor); }

void PhysicsWorld::SetColliderEnabled(ColliderId id, bool enabled) {
    ColliderSlot& slot = _impl->Collider(id);
    if (slot.enabled == enabled) return;
    slot.enabled = enabled;
    b2Filter filter = slot.filter;
    if (!enabled) {
        filter.categoryBits = 0;
        filter.maskBits = 0;
    }
    slot.fixture->SetFilterData(filter);
}

bool PhysicsWorld::IsColliderEnabled(ColliderId id) const { return _impl->Collider(id).enabled; }
std::uint64_t PhysicsWorld::ColliderUserId(ColliderId id) const { return _impl->Collider(id).userId; }

std::vector<ColliderId> PhysicsWorld::OverlapPoint(Vec2 point) const {
    struct Query final : b2QueryCallback {
        const Impl* impl;
        b2Vec2 p;
        std::vector<ColliderId> found;
        bool ReportFixture(b2Fixture* f) override {
            if (f->GetUserData().pointer != 0 && impl->colliders.slots[f->GetUserData().pointer - 1].enabled && f->TestPoint(p)) {
                found.push_back(impl->IdOf(f));
            }
            return true;
        }
    } query;
    query.impl = _impl.get();
    query.p = _impl->ToM(point);
    b2AABB box;
    box.lowerBound = query.p - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = query.p + b2Vec2(b2_linearSlop, b2_linearSlop);
    _impl->world.QueryAABB(&query, box);
    return query.found;
}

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
    if (slot.joint) _impl->world.DestroyJoint(slot.joint);
    _impl->joints.Release(id.index);
}

bool PhysicsWorld::IsValid(JointId id) const noexcept { return _impl->joints.Valid(id); }

void PhysicsWorld::SetJointEnabled(JointId id, bool enabled) {
    JointSlot& slot = _impl->Joint(id);
    if (enabled == (slot.joint != nullptr)) return;
    if (enabled) {
        _impl->CreateJointObject(slot);
        _impl->Body(slot.def.body).body->SetAwake(true);
    } else {
        _impl->world.DestroyJoint(slot.joint);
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
    slot.joint->SetMaxMotorTorque(maxTorque * _scale * _scale);
}

const HingeJointDef& PhysicsWorld::JointDef(JointId id) const { return _impl->Joint(id).def; }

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
        const float values[] = {t.p.x, t.p.y, t.q.s, t.q.c, v.x, v.y, slot.body->GetAngularVelocity()};
        mix(&i, sizeof i);
        mix(values, sizeof values);
    }
    return hash;
}

} // namespace Brindlecove::Physics
