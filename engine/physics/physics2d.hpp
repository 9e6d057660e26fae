// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/physics_world.hpp"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Brindlecove::Core {
class Engine;
class GameObject;
}

namespace Brindlecove::Physics {

class Collider2D;
class HingeJoint2D;
class Rigidbody2D;

// One side of a contact as a component sees it.
struct Collision2D {
    Collider2D* self = nullptr;         // this object's collider
    Collider2D* other = nullptr;        // the collider it touched
    Rigidbody2D* otherRigidbody = nullptr;  // null for colliders without a body of their own
    Core::GameObject* otherObject = nullptr;
    // Velocity of the other side minus this side's at the contact, before the
    // step resolved it; zero on exit.
    Vec2 relativeVelocity{};
    Vec2 point{};   // world contact point (enter only)
    Vec2 normal{};  // from this collider towards the other (enter only)
};

// Implemented by components that want contact notifications of their
// object's colliders (and of colliders on children that share its body).
class IContactHandler {
public:
    virtual ~IContactHandler() = default;
    virtual void OnCollisionEnter2D(const Collision2D&) {}
    virtual void OnCollisionExit2D(const Collision2D&) {}
    virtual void OnTriggerEnter2D(Collider2D& other) { (void)other; }
    virtual void OnTriggerExit2D(Collider2D& other) { (void)other; }
};

// The engine's 2D physics: a PhysicsWorld stepped in the engine's physics
// hook (after FixedUpdate). Each step moved transforms teleport their bodies,
// the world steps, bodies write their poses back, then contact events are
// delivered to IContactHandler components, on the main thread.
class Physics2D {
public:
    // Throws std::logic_error when another Physics2D exists.
    explicit Physics2D(Core::Engine& engine, WorldDef def = {});
    Physics2D(const Physics2D&) = delete;
    Physics2D& operator=(const Physics2D&) = delete;
    ~Physics2D();

    // Throws std::logic_error when there is none: create one after the Engine.
    [[nodiscard]] static Physics2D& Current();
    [[nodiscard]] static Physics2D* TryCurrent() noexcept;

    [[nodiscard]] PhysicsWorld& World() noexcept { return _world; }
    void Step(float dt);
    // Delivers the queued contact events: after each step, and at once when
    // a collider or body goes away (its exits reach the others while it lives).
    void DispatchContacts();

    // Component bookkeeping.
    [[nodiscard]] std::uint64_t Register(Collider2D& collider);
    void Unregister(std::uint64_t colliderKey) noexcept;
    void Register(Rigidbody2D& body);
    void Unregister(Rigidbody2D& body) noexcept;
    [[nodiscard]] Collider2D* FindCollider(std::uint64_t colliderKey) const noexcept;
    void Register(HingeJoint2D& joint);
    void Unregister(HingeJoint2D& joint) noexcept;
    // Builds active hinges still waiting for their bodies (a body just came).
    void RetryJoints();

private:
    void Deliver(Collider2D& self, const ContactEvent& event, Collider2D& other);

    PhysicsWorld _world;
    Core::Subscription _hook;
    std::unordered_map<std::uint64_t, Core::Handle<Collider2D>> _colliders;
    std::vector<Core::Handle<Rigidbody2D>> _bodies;
    std::vector<Core::Handle<HingeJoint2D>> _joints;
    std::vector<std::uint64_t> _retired;  // unregistered during a dispatch
    std::uint64_t _nextKey = 1;
    bool _dispatching = false;
};

} // namespace Brindlecove::Physics
