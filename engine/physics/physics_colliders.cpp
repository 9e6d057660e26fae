// SPDX-License-Identifier: MIT
#include "engine/physics/physics_world.hpp"

#include "engine/physics/physics_world_impl.hpp"

namespace Brindlecove::Physics {

// Turns collider definitions in game units into Box2D fixtures, and looks them up, switches and
// destroys them by id. Creation converts and checks the shape, then the density, and only then
// takes a slot, so a refused definition leaves nothing behind. The links run both ways: the slot
// holds the fixture, and the fixture's user data holds the slot index plus one, zero meaning no
// collider. Point queries use that link to get from a fixture back to an id. The slot also keeps
// the original filter bits, so disabling can be undone.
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
        // The negated comparison also refuses NaN, for which a plain "size <= 0" test would be
        // false.
        if (!(def.size.x > 0.0f && def.size.y > 0.0f) || !Finite(def.size) || !Finite(def.offset) || !std::isfinite(def.angle)) {
            throw std::invalid_argument("box collider needs a positive, finite size");
        }
        // SetAsBox takes half extents: a 2 by 1 box at one metre per unit passes 1 and 0.5.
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
        // Corners must all turn the same way, in either winding. For (0,0), (4,0), (1,1), (0,4)
        // the first cross product is 4 and the second -8, so the shape is refused. Nearly straight
        // corners are skipped and set no sign; if no corner sets one, the points enclose no area.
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
            // Box2D wants a neighbour point beyond each end of an open chain for smooth contacts
            // there. Mirroring extends the end edges straight on: (0,0), (2,0) gets (-2,0) and
            // (4,0).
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
    // Areas grow with the square of the scale, so this keeps the mass independent of it. At 0.5
    // metres per unit, a 2 by 1 box of density 3 covers 0.5 square metres at density 12: still 6
    // kg.
    fd.density = def.density / (m.s * m.s);
    fd.friction = def.friction;
    fd.restitution = def.restitution;
    fd.isSensor = def.isSensor;
    fd.filter.categoryBits = def.categoryBits;
    fd.filter.maskBits = def.maskBits;
    const std::uint32_t index = m.colliders.Allocate();
    fd.userData.pointer = index + 1;
    ColliderSlot& slot = m.colliders.slots[index];
    // CreateFixture clones the shape, so the local shape objects may go out of scope afterwards.
    slot.fixture = body.body->CreateFixture(&fd);
    slot.body = bodyId;
    slot.tag = def.tag;
    slot.userId = def.userId;
    slot.filter = fd.filter;
    // Adding a fixture makes Box2D recompute the body's mass from densities, so a mass given
    // through SetMass has to be applied again.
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
    // With no category and no mask bits the filter matches nothing. The fixture itself stays in
    // place, and slot.filter is left alone so that enabling restores the original bits.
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
            // The box query only finds candidates by bounds and ignores filters, hence the enabled
            // check and the exact TestPoint. Chains have no interior and never pass TestPoint, so
            // they are not found.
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

} // namespace Brindlecove::Physics
