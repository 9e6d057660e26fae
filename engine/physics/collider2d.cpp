// SPDX-License-Identifier: MIT
#include "engine/physics/collider2d.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

#include <algorithm>
#include <cmath>

namespace Brindlecove::Physics {

namespace {

// Positive degrees turn counterclockwise: (1, 0) by 90 gives (0, 1).
Vec2 Rotate(Vec2 v, float degrees) noexcept {
    const float r = degrees * Core::kDegreesToRadians;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Object-local points to the body's (unscaled) frame.
struct ToBody {
    const Core::Transform& transform;
    Vec2 bodyPosition;
    float bodyAngle;
    // Goes through world space, then undoes the body's position and angle. The transform's scale
    // stays baked into the result. With a body at (2, 0) turned 90 degrees, the world point (2, 1)
    // becomes (1, 0).
    Vec2 operator()(Vec2 local) const { return Rotate(transform.TransformPoint(local) - bodyPosition, -bodyAngle); }
};

ColliderDef InBodySpace(ColliderDef def, const ToBody& toBody, Vec2 lossyScale) {
    switch (def.shape) {
    case ShapeKind::Box: {
        // A box under the transform's rotation and scale is a polygon in body space.
        const Vec2 h = def.size * 0.5f;
        const Vec2 corners[] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
        def.points.clear();
        // The corner is turned about the box's own centre before the offset moves it, so def.angle
        // does not swing the box around the object's origin.
        for (Vec2 c : corners) def.points.push_back(toBody(def.offset + Rotate(c, def.angle)));
        def.shape = ShapeKind::Polygon;
        break;
    }
    case ShapeKind::Circle:
        def.offset = toBody(def.offset);
        // A circle stays a circle under uneven scale by taking the larger factor, with the sign
        // dropped for mirrored objects: radius 0.5 under scale (2, -3) becomes 1.5.
        def.radius *= std::max(std::fabs(lossyScale.x), std::fabs(lossyScale.y));
        break;
    case ShapeKind::Polygon:
    case ShapeKind::Chain:
        for (Vec2& p : def.points) p = toBody(p + def.offset);
        // The offset is already in every point, so it is cleared to keep it from counting twice.
        def.offset = {};
        break;
    }
    return def;
}

} // namespace

bool Collider2D::HasShape() const noexcept {
    // TryCurrent lets this answer false when no physics world exists, where Current would throw.
    Physics2D* physics = Physics2D::TryCurrent();
    return physics && physics->World().IsValid(_collider);
}

Rigidbody2D* Collider2D::attachedRigidbody() const noexcept { return HasShape() ? _rigidbody.Get() : nullptr; }

Rigidbody2D* Collider2D::FindRigidbody() const noexcept { return GetGameObject().GetComponentInParent<Rigidbody2D>(); }

bool Collider2D::CompareTag(std::string_view tag) const noexcept { return GetGameObject().Tag() == tag; }

void Collider2D::SetTrigger(bool trigger) {
    isTrigger = trigger;
    // A live shape is switched in place, without a rebuild. Otherwise the stored flag takes effect
    // at the next Build.
    if (HasShape()) Physics2D::Current().World().SetSensor(_collider, trigger);
}

bool Collider2D::OverlapPoint(Vec2 worldPoint) const {
    if (!HasShape()) return false;
    // The world reports every collider at the point, and this one counts only if its own id is
    // among them.
    const auto hits = Physics2D::Current().World().OverlapPoint(worldPoint);
    return std::find(hits.begin(), hits.end(), _collider) != hits.end();
}

void Collider2D::Rebuild() {
    // An inactive collider has no shape to replace; OnEnable will build one from the settings of
    // that moment.
    if (!IsActiveAndEnabled()) return;
    Tear();
    Build();
}

void Collider2D::Build() {
    Physics2D& physics = Physics2D::Current();
    PhysicsWorld& world = physics.World();
    const Core::Transform& t = GetTransform();
    Rigidbody2D* body = FindRigidbody();
    // A Rigidbody2D that is disabled or has no body yet counts as absent, so the collider gets a
    // static body for now. It moves over to the Rigidbody2D only through a later Rebuild.
    if (body && !(body->IsActiveAndEnabled() && body->HasBody())) body = nullptr;

    BodyId bodyId;
    if (body) {
        bodyId = body->Id();
        _rigidbody.Reset(body);
    } else {
        BodyDef def;
        def.type = BodyType::Static;
        def.position = t.Position();
        def.angle = t.Rotation();
        _ownBody = world.CreateBody(def);
        // Remembering the pose just given to the body spares SyncToPhysics from writing it again
        // until the transform moves.
        _writtenPosition = def.position;
        _writtenRotation = def.angle;
        bodyId = _ownBody;
        _rigidbody.Reset();
    }
    // The pose comes from the physics body, not from its object's transform, because the shape is
    // stored relative to that body.
    const ToBody toBody{t, world.Position(bodyId), world.Angle(bodyId)};
    ColliderDef def = InBodySpace(LocalShape(), toBody, t.LossyScale());
    def.isSensor = isTrigger;
    def.density = density;
    def.friction = friction;
    def.restitution = bounciness;
    def.categoryBits = categoryBits;
    def.maskBits = maskBits;
    def.tag = GetGameObject().Tag();
    // Contact events carry this key back, and Physics2D uses it to find the component, so the
    // collider must be registered before it is built.
    def.userId = _key;
    try {
        _collider = world.CreateCollider(bodyId, def);
    } catch (...) {
        // Without this, a rejected shape would leave an empty static body in the world. When a
        // Rigidbody2D carries the collider, there is no own body to remove, and the shared one is
        // left alone.
        if (world.IsValid(_ownBody)) world.DestroyBody(_ownBody);
        _ownBody = {};
        throw;
    }
}

void Collider2D::Tear() {
    Physics2D* physics = Physics2D::TryCurrent();
    // With the physics world gone there is nothing left to destroy.
    if (!physics) return;
    PhysicsWorld& world = physics->World();
    if (world.IsValid(_collider)) world.DestroyCollider(_collider);
    if (world.IsValid(_ownBody)) world.DestroyBody(_ownBody);
    _collider = {};
    _ownBody = {};
    _rigidbody.Reset();
    // Exits are delivered now, while this collider can still be named.
    physics->DispatchContacts();
}

void Collider2D::SyncToPhysics() {
    Physics2D& physics = Physics2D::Current();
    // Only a collider with its own static body is moved here; one on a Rigidbody2D moves with that
    // body.
    if (!physics.World().IsValid(_ownBody)) return;
    const Core::Transform& t = GetTransform();
    const Vec2 p = t.Position();
    const float r = t.Rotation();
    // An unmoved transform costs only this comparison, and the body is not touched.
    if (p == _writtenPosition && r == _writtenRotation) return;
    physics.World().SetTransform(_ownBody, p, r);
    _writtenPosition = p;
    _writtenRotation = r;
}

void Collider2D::OnEnable() {
    Physics2D& physics = Physics2D::Current();
    // Registration comes first because Build stamps the key into the shape.
    _key = physics.Register(*this);
    Build();
}

void Collider2D::OnDisable() {
    // Tear delivers the pending exits by looking colliders up by key, so the key may be given up
    // only afterwards.
    Tear();
    if (Physics2D* physics = Physics2D::TryCurrent()) physics->Unregister(_key);
    _key = 0;
}

void Collider2D::OnValidate() { Rebuild(); }

// The LocalShape overrides fill in geometry only; Build adds material, filter, tag and key to
// whatever they return.
ColliderDef BoxCollider2D::LocalShape() const {
    ColliderDef def;
    def.shape = ShapeKind::Box;
    def.size = size;
    def.offset = offset;
    return def;
}

ColliderDef CircleCollider2D::LocalShape() const {
    ColliderDef def;
    def.shape = ShapeKind::Circle;
    def.radius = radius;
    def.offset = offset;
    return def;
}

ColliderDef PolygonCollider2D::LocalShape() const {
    ColliderDef def;
    def.shape = ShapeKind::Polygon;
    def.points = points;
    def.offset = offset;
    return def;
}

// Shares the Polygon branch of InBodySpace, so each point is moved by the offset and scaled, but
// the strip remains a Chain.
ColliderDef EdgeCollider2D::LocalShape() const {
    ColliderDef def;
    def.shape = ShapeKind::Chain;
    def.points = points;
    def.offset = offset;
    return def;
}

} // namespace Brindlecove::Physics
