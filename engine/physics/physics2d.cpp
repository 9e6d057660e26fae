// SPDX-License-Identifier: MIT
#include "engine/physics/physics2d.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

#include <algorithm>
#include <stdexcept>

namespace Brindlecove::Physics {

namespace {
// Not an owner: the constructor sets it and the destructor clears it.
Physics2D* g_current = nullptr;

void AddHandlers(Core::GameObject& object, std::vector<Core::Handle<Core::Component>>& out) {
    for (const auto& c : object.Components()) {
        // Handles are stored instead of pointers because a handler may destroy a component that is
        // still waiting for its turn.
        if (dynamic_cast<IContactHandler*>(c.get())) out.emplace_back(c.get());
    }
}
} // namespace

Physics2D::Physics2D(Core::Engine& engine, WorldDef def) : _world(def) {
    if (g_current) throw std::logic_error("a Physics2D already exists: the engine has one physics world");
    _hook = engine.OnPhysicsStep().Subscribe([this](float dt) { Step(dt); });
    // Set last, so a constructor that throws earlier does not leave a pointer to a dead object.
    g_current = this;
}

Physics2D::~Physics2D() {
    if (g_current == this) g_current = nullptr;
}

Physics2D& Physics2D::Current() {
    if (!g_current) throw std::logic_error("no Physics2D: create one for the engine before using physics components");
    return *g_current;
}

Physics2D* Physics2D::TryCurrent() noexcept { return g_current; }

// Transforms are written to the world, the world steps, and the results are read back before
// contacts go out. Handlers therefore see every body's object at its new pose.
void Physics2D::Step(float dt) {
    std::erase_if(_bodies, [](const Core::Handle<Rigidbody2D>& h) { return !h.IsValid(); });
    // Bodies in the order they were enabled, so every run steps alike.
    const std::vector<Core::Handle<Rigidbody2D>> bodies = _bodies;
    for (const auto& h : bodies) {
        // The loop runs over a copy of the list, so each handle is checked again in case its body
        // has gone since.
        if (Rigidbody2D* body = h.Get(); body && body->HasBody()) body->SyncToPhysics();
    }
    for (const auto& [key, h] : _colliders) {
        if (Collider2D* collider = h.Get()) collider->SyncToPhysics();
    }
    _world.Step(dt);
    for (const auto& h : bodies) {
        if (Rigidbody2D* body = h.Get(); body && body->HasBody()) body->SyncFromPhysics();
    }
    DispatchContacts();
}

void Physics2D::DispatchContacts() {
    // A handler that removes a collider lands here again: the outer loop
    // delivers what that causes after the current batch, in order.
    if (_dispatching) return;
    _dispatching = true;
    struct Finish {
        Physics2D& self;
        // Running this in a destructor resets the flag even if a handler throws; otherwise no
        // contact would be delivered again. Retired keys are erased only here, once no batch needs
        // them.
        ~Finish() {
            self._dispatching = false;
            for (std::uint64_t key : self._retired) self._colliders.erase(key);
            self._retired.clear();
        }
    } finish{*this};
    for (;;) {
        // Takes a whole batch at a time; events caused by its handlers wait in the world for the
        // next pass. The loop ends when a pass finds none.
        const std::vector<ContactEvent> events = _world.TakeEvents();
        if (events.empty()) break;
        for (const ContactEvent& e : events) {
            Collider2D* self = FindCollider(e.selfUserId);
            Collider2D* other = FindCollider(e.otherUserId);
            // An event is dropped if either collider can no longer be found.
            if (self && other) Deliver(*self, e, *other);
        }
    }
}

void Physics2D::Deliver(Collider2D& self, const ContactEvent& e, Collider2D& other) {
    std::vector<Core::Handle<Core::Component>> receivers;
    AddHandlers(self.GetGameObject(), receivers);
    // The Rigidbody2D's object hears about contacts of colliders on its child objects as well.
    // When both sit on one object it is skipped, so its handlers are not called twice.
    if (Rigidbody2D* body = self.attachedRigidbody(); body && &body->GetGameObject() != &self.GetGameObject()) {
        AddHandlers(body->GetGameObject(), receivers);
    }
    Collision2D collision;
    collision.self = &self;
    collision.other = &other;
    collision.otherRigidbody = other.attachedRigidbody();
    collision.otherObject = &other.GetGameObject();
    collision.relativeVelocity = e.relativeVelocity;
    collision.point = e.point;
    collision.normal = e.normal;
    const Core::Handle<Collider2D> otherHandle(&other);
    for (const auto& h : receivers) {
        Core::Component* c = h.Get();
        // Checked before each call, because an earlier receiver may have destroyed or disabled
        // this component, or destroyed the other collider that the collision refers to.
        if (!c || !c->IsActiveAndEnabled() || !otherHandle.IsValid()) continue;
        // AddHandlers kept only components that pass this same cast, so the result is not null.
        auto* handler = dynamic_cast<IContactHandler*>(c);
        switch (e.kind) {
        case ContactKind::CollisionEnter: handler->OnCollisionEnter2D(collision); break;
        case ContactKind::CollisionExit: handler->OnCollisionExit2D(collision); break;
        case ContactKind::TriggerEnter: handler->OnTriggerEnter2D(other); break;
        case ContactKind::TriggerExit: handler->OnTriggerExit2D(other); break;
        }
    }
}

std::uint64_t Physics2D::Register(Collider2D& collider) {
    // Keys count upward and are not handed out again, so a late event for a removed collider
    // cannot reach a newer one.
    const std::uint64_t key = _nextKey++;
    _colliders.emplace(key, Core::Handle<Collider2D>(&collider));
    return key;
}

void Physics2D::Unregister(std::uint64_t key) noexcept {
    // During a dispatch the collider must stay reachable for its queued exits.
    if (_dispatching) {
        // The entry stays in the map until the dispatch finishes, and Finish erases it then.
        _retired.push_back(key);
    } else {
        _colliders.erase(key);
    }
}

void Physics2D::Register(Rigidbody2D& body) { _bodies.emplace_back(&body); }

void Physics2D::Unregister(Rigidbody2D& body) noexcept {
    // Handles whose body has already been destroyed are swept out in the same pass.
    std::erase_if(_bodies, [&body](const Core::Handle<Rigidbody2D>& h) { return h.Get() == &body || !h.IsValid(); });
}

void Physics2D::Register(HingeJoint2D& joint) { _joints.emplace_back(&joint); }

void Physics2D::Unregister(HingeJoint2D& joint) noexcept {
    std::erase_if(_joints, [&joint](const Core::Handle<HingeJoint2D>& h) { return h.Get() == &joint || !h.IsValid(); });
}

void Physics2D::RetryJoints() {
    // A copy is walked so that a joint registered or removed during a rebuild cannot invalidate
    // the loop.
    const std::vector<Core::Handle<HingeJoint2D>> joints = _joints;
    for (const auto& h : joints) {
        // Live hinges are left alone. One that still lacks a body returns early from its Build and
        // stays a candidate for the next call.
        if (HingeJoint2D* joint = h.Get(); joint && joint->IsActiveAndEnabled() && !joint->IsLive()) joint->Rebuild();
    }
}

Collider2D* Physics2D::FindCollider(std::uint64_t key) const noexcept {
    auto it = _colliders.find(key);
    // Gives null both for an unknown key and for a collider that was destroyed while its entry
    // remained.
    return it == _colliders.end() ? nullptr : it->second.Get();
}

} // namespace Brindlecove::Physics
