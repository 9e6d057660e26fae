// SPDX-License-Identifier: MIT
#pragma once

#include "engine/physics/physics_types.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brindlecove::Physics {

// A 2D physics world in game units, stepped in fixed steps. Bodies,
// colliders and joints are reached by generational ids: using an id whose
// object is gone throws std::invalid_argument (check IsValid first).
// Contact changes are queued and handed out by TakeEvents() after a step,
// so listeners may create and destroy bodies freely. Main thread only.
class PhysicsWorld {
public:
    explicit PhysicsWorld(WorldDef def = {});
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    // Advances by one step of `dt` seconds (kFixedStep in the game).
    void Step(float dt = kFixedStep);
    // Contact enter/exit events since the last call, in the order they happened.
    [[nodiscard]] std::vector<ContactEvent> TakeEvents();

    [[nodiscard]] Vec2 Gravity() const noexcept;
    void SetGravity(Vec2 gravity) noexcept;
    [[nodiscard]] float MetresPerUnit() const noexcept { return _scale; }

    // Bodies.
    [[nodiscard]] BodyId CreateBody(const BodyDef& def);
    // Also destroys its colliders and joints; touching colliders get exit events.
    void DestroyBody(BodyId body);
    [[nodiscard]] bool IsValid(BodyId body) const noexcept;
    [[nodiscard]] std::size_t BodyCount() const noexcept;

    [[nodiscard]] Vec2 Position(BodyId body) const;
    [[nodiscard]] float Angle(BodyId body) const;
    void SetTransform(BodyId body, Vec2 position, float angle);
    [[nodiscard]] Vec2 LinearVelocity(BodyId body) const;
    void SetLinearVelocity(BodyId body, Vec2 velocity);
    [[nodiscard]] float AngularVelocity(BodyId body) const;
    void SetAngularVelocity(BodyId body, float degreesPerSecond);
    // Velocity of the body's material at a world point.
    [[nodiscard]] Vec2 VelocityAtPoint(BodyId body, Vec2 worldPoint) const;
    // Kinematic bodies: arrive at the pose in the next step, then stop there.
    void MovePosition(BodyId body, Vec2 position);
    void MoveRotation(BodyId body, float angle);

    void ApplyForce(BodyId body, Vec2 force, Vec2 worldPoint);
    void ApplyForceToCenter(BodyId body, Vec2 force);
    void ApplyTorque(BodyId body, float torque);
    void ApplyLinearImpulse(BodyId body, Vec2 impulse, Vec2 worldPoint);

    [[nodiscard]] BodyType Type(BodyId body) const;
    void SetType(BodyId body, BodyType type);
    [[nodiscard]] float Mass(BodyId body) const;
    // Overrides the mass from density, keeping the centre and scaling the inertia.
    void SetMass(BodyId body, float mass);
    [[nodiscard]] Vec2 WorldCenterOfMass(BodyId body) const;
    void SetLinearDrag(BodyId body, float drag);
    void SetAngularDrag(BodyId body, float drag);
    void SetGravityScale(BodyId body, float scale);
    void SetFixedRotation(BodyId body, bool fixed);
    // A disabled body takes no part in the simulation; its contacts end.
    void SetBodyEnabled(BodyId body, bool enabled);
    [[nodiscard]] bool IsBodyEnabled(BodyId body) const;
    [[nodiscard]] bool IsAwake(BodyId body) const;
    void WakeUp(BodyId body);
    [[nodiscard]] std::uint64_t BodyUserId(BodyId body) const;

    // Colliders. Throws std::invalid_argument on a malformed shape.
    [[nodiscard]] ColliderId CreateCollider(BodyId body, const ColliderDef& def);
    void DestroyCollider(ColliderId collider);
    [[nodiscard]] bool IsValid(ColliderId collider) const noexcept;
    [[nodiscard]] BodyId ColliderBody(ColliderId collider) const;
    [[nodiscard]] const std::string& Tag(ColliderId collider) const;
    void SetTag(ColliderId collider, std::string tag);
    [[nodiscard]] bool IsSensor(ColliderId collider) const;
    void SetSensor(ColliderId collider, bool sensor);
    // A disabled collider touches nothing; its contacts end at the next step.
    void SetColliderEnabled(ColliderId collider, bool enabled);
    [[nodiscard]] bool IsColliderEnabled(ColliderId collider) const;
    [[nodiscard]] std::uint64_t ColliderUserId(ColliderId collider) const;
    // Colliders whose shape contains the world point.
    [[nodiscard]] std::vector<ColliderId> OverlapPoint(Vec2 point) const;

    // Hinge joints.
    [[nodiscard]] JointId CreateHingeJoint(const HingeJointDef& def);
    void DestroyJoint(JointId joint);
    [[nodiscard]] bool IsValid(JointId joint) const noexcept;
    // Box2D 2.4 has no per-joint switch: a disabled joint is destroyed and
    // its definition kept, so enabling it again restores the same hinge
    // (same reference angle) wherever the bodies are then.
    void SetJointEnabled(JointId joint, bool enabled);
    [[nodiscard]] bool IsJointEnabled(JointId joint) const;
    // The body's angle relative to the connected body, degrees (0 when disabled).
    [[nodiscard]] float JointAngle(JointId joint) const;
    [[nodiscard]] float JointSpeed(JointId joint) const;
    void SetJointLimits(JointId joint, bool useLimits, float lowerAngle, float upperAngle);
    void SetJointMotor(JointId joint, bool useMotor, float speed, float maxTorque);
    [[nodiscard]] const HingeJointDef& JointDef(JointId joint) const;

    // FNV-1a over every body's pose and velocities (bit patterns), in id order:
    // equal runs give equal hashes.
    [[nodiscard]] std::uint64_t StateHash() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    float _scale;
};

} // namespace Brindlecove::Physics
