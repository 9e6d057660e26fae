// SPDX-License-Identifier: MIT
#include "engine/physics/hinge_joint2d.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/physics2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

#include <cmath>

namespace Brindlecove::Physics {

namespace {

Vec2 Rotate(Vec2 v, float degrees) noexcept {
    const float r = degrees * Core::kDegreesToRadians;
    const float c = std::cos(r);
    const float s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// A world point in a body's own (unscaled) frame.
Vec2 InBody(const PhysicsWorld& world, BodyId body, Vec2 worldPoint) {
    // Subtracting the position and turning by the negated angle undoes the body's pose. No scale
    // is removed, so distances stay in world units.
    return Rotate(worldPoint - world.Position(body), -world.Angle(body));
}

} // namespace

bool HingeJoint2D::IsLive() const noexcept {
    Physics2D* physics = Physics2D::TryCurrent();
    return physics && physics->World().IsValid(_joint);
}

float HingeJoint2D::jointAngle() const { return IsLive() ? Physics2D::Current().World().JointAngle(_joint) : 0.0f; }
float HingeJoint2D::jointSpeed() const { return IsLive() ? Physics2D::Current().World().JointSpeed(_joint) : 0.0f; }

void HingeJoint2D::SetLimits(bool use, float lower, float upper) {
    // The fields are written even without a live hinge, so the next Build picks them up. A live
    // one is changed in place and keeps its joint.
    useLimits = use;
    lowerAngle = lower;
    upperAngle = upper;
    if (IsLive()) Physics2D::Current().World().SetJointLimits(_joint, use, lower, upper);
}

void HingeJoint2D::SetMotor(bool use, float speed, float maxTorque) {
    useMotor = use;
    motorSpeed = speed;
    maxMotorTorque = maxTorque;
    if (IsLive()) Physics2D::Current().World().SetJointMotor(_joint, use, speed, maxTorque);
}

void HingeJoint2D::Build() {
    PhysicsWorld& world = Physics2D::Current().World();
    Rigidbody2D* body = GetComponent<Rigidbody2D>();
    // Returning without a joint leaves IsLive() false, which is what Physics2D::RetryJoints looks
    // for when it tries again.
    if (!body || !body->IsActiveAndEnabled() || !body->HasBody()) return;  // waits for its body
    Rigidbody2D* connected = connectedBody.Get();
    // A connected body that is set but not ready postpones the hinge; going on would pin this body
    // to the world instead.
    if (connectedBody.IsValid() && !(connected->IsActiveAndEnabled() && connected->HasBody())) return;
    if (!connectedBody.IsValid()) connected = nullptr;

    const Vec2 worldAnchor = GetTransform().TransformPoint(anchor);
    if (autoConfigureConnectedAnchor) {
        // Overwrites the public field on each build, so a hand-set connectedAnchor lasts only with
        // the automatic setting off.
        connectedAnchor = connected ? connected->GetTransform().InverseTransformPoint(worldAnchor) : worldAnchor;
    }
    HingeJointDef def;
    def.body = body->Id();
    def.anchor = InBody(world, def.body, worldAnchor);
    if (connected) {
        def.connectedBody = connected->Id();
        // The anchor is kept in the object's scaled local space but the joint needs the unscaled
        // body frame, hence the detour through world space. At scale 2 without rotation, (1, 0)
        // becomes (2, 0) for a body at its object's position.
        def.connectedAnchor = InBody(world, def.connectedBody, connected->GetTransform().TransformPoint(connectedAnchor));
    } else {
        // No connected body is set in this case, and the anchor is passed on as a world point.
        def.connectedAnchor = connectedAnchor;
    }
    def.useLimits = useLimits;
    def.lowerAngle = lowerAngle;
    def.upperAngle = upperAngle;
    def.useMotor = useMotor;
    def.motorSpeed = motorSpeed;
    def.maxMotorTorque = maxMotorTorque;
    def.collideConnected = enableCollision;
    _joint = world.CreateHingeJoint(def);
}

void HingeJoint2D::Rebuild() {
    if (!IsActiveAndEnabled()) return;
    if (IsLive()) Physics2D::Current().World().DestroyJoint(_joint);
    // Cleared before Build, which may return early; a stale id must not remain then.
    _joint = {};
    Build();
}

void HingeJoint2D::OnEnable() {
    Physics2D& physics = Physics2D::Current();
    physics.Register(*this);
    // OnDisable only switches the joint off, so a surviving one is switched on again with its
    // original anchors. Build runs only if there is none.
    if (IsLive()) {
        physics.World().SetJointEnabled(_joint, true);
    } else {
        Build();
    }
}

void HingeJoint2D::OnDisable() {
    Physics2D* physics = Physics2D::TryCurrent();
    // The physics world may already be gone during shutdown, and then there is nothing to switch
    // off.
    if (!physics) return;
    physics->Unregister(*this);
    if (IsLive()) physics->World().SetJointEnabled(_joint, false);
}

void HingeJoint2D::OnDestroy() {
    // IsLive() has already established that a current Physics2D exists, so the pointer is not null
    // here.
    if (IsLive()) Physics2D::TryCurrent()->World().DestroyJoint(_joint);
    _joint = {};
}

} // namespace Brindlecove::Physics
