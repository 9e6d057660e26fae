// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/physics/physics_types.hpp"

namespace Brindlecove::Physics {

class Rigidbody2D;

// Pins the Rigidbody2D of its object to connectedBody (or to the world) at
// one point, optionally within angle limits and driven by a motor.
// Disabling the component switches the hinge off and frees the body;
// enabling it again restores the same hinge. A hinge whose bodies are not
// active yet waits for them.
class HingeJoint2D final : public Core::Component {
public:
    Core::Handle<Rigidbody2D> connectedBody;  // empty: pinned to the world
    Vec2 anchor{};                // in this object's local space
    Vec2 connectedAnchor{};       // in the connected object's local space, or a world point
    // Derive connectedAnchor from anchor when the hinge is built, so the
    // bodies stay where the scene put them.
    bool autoConfigureConnectedAnchor = true;
    bool useLimits = false;
    float lowerAngle = 0.0f;      // degrees, this body relative to the connected one
    float upperAngle = 359.0f;
    bool useMotor = false;
    float motorSpeed = 0.0f;      // degrees per second
    float maxMotorTorque = 10000.0f;
    bool enableCollision = false;

    [[nodiscard]] bool IsLive() const noexcept;
    [[nodiscard]] JointId Id() const noexcept { return _joint; }
    [[nodiscard]] float jointAngle() const;
    [[nodiscard]] float jointSpeed() const;
    void SetLimits(bool use, float lower, float upper);
    void SetMotor(bool use, float speed, float maxTorque);

    // Builds the hinge anew from the settings (a body was rebuilt).
    void Rebuild();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Build();

    JointId _joint;
};

} // namespace Brindlecove::Physics
