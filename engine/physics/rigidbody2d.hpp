// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/physics/physics_types.hpp"

namespace Brindlecove::Physics {

class PhysicsWorld;

enum class ForceMode2D : std::uint8_t { Force, Impulse };

// A physics body for its object (and for colliders on children without a
// body of their own). The body is created at the transform's pose when the
// component becomes active and destroyed when it becomes inactive; while it
// lives, the physics step writes its pose to the transform, and moving the
// transform by hand teleports it. The fields are the settings a scene gives
// before activation; the setters change a live body.
class Rigidbody2D final : public Core::Component {
public:
    BodyType bodyType = BodyType::Dynamic;
    float mass = 1.0f;        // ignored with useAutoMass (mass from collider density)
    bool useAutoMass = false;
    float linearDrag = 0.0f;
    float angularDrag = 0.05f;
    float gravityScale = 1.0f;
    bool freezeRotation = false;
    bool continuousCollision = false;

    [[nodiscard]] bool HasBody() const noexcept;
    [[nodiscard]] BodyId Id() const noexcept { return _body; }

    [[nodiscard]] Vec2 velocity() const;
    void SetVelocity(Vec2 velocity);
    [[nodiscard]] float angularVelocity() const;  // degrees per second
    void SetAngularVelocity(float degreesPerSecond);
    [[nodiscard]] Vec2 position() const;
    [[nodiscard]] float rotation() const;

    void AddForce(Vec2 force, ForceMode2D mode = ForceMode2D::Force);
    void AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
    void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);
    // Kinematic movement: arrives at the pose in the next physics step.
    void MovePosition(Vec2 position);
    void MoveRotation(float degrees);

    void SetBodyType(BodyType type);
    void SetMass(float value);
    void SetLinearDrag(float drag);
    void SetAngularDrag(float drag);
    void SetGravityScale(float scale);
    void SetFreezeRotation(bool freeze);
    [[nodiscard]] bool IsSleeping() const;
    void WakeUp();

    // Called by Physics2D around each step.
    void SyncToPhysics();
    void SyncFromPhysics();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    [[nodiscard]] PhysicsWorld& World() const;
    [[nodiscard]] BodyId Live(const char* what) const;
    void ApplyMass();

    BodyId _body;
    Vec2 _writtenPosition{};
    float _writtenRotation = 0.0f;
};

} // namespace Brindlecove::Physics
