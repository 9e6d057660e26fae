// SPDX-License-Identifier: MIT
#include "engine/physics/rigidbody2d.hpp"

#include "engine/core/game_object.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/physics2d.hpp"

#include <stdexcept>
#include <string>

namespace Brindlecove::Physics {

// Keeps a game object's transform and its physics body in step while the component is active.
// OnEnable creates the body from the component's fields and OnDisable destroys it, and both
// rebuild the colliders this affects. Around a step, SyncToPhysics pushes a transform moved by
// hand and SyncFromPhysics writes the simulated pose back; the last written pose, shared by both,
// is how a hand move is recognised. Motion queries and forces go through Live and throw without a
// body, while the setters for settings store the field and touch the body only if it exists.
PhysicsWorld& Rigidbody2D::World() const { return Physics2D::Current().World(); }

// Asks the world instead of testing the id alone, so an id left over from a destroyed body also
// counts as none.
bool Rigidbody2D::HasBody() const noexcept {
    Physics2D* physics = Physics2D::TryCurrent();
    return physics && physics->World().IsValid(_body);
}

// Guards the calls that make no sense without a body; the argument is the member name shown in the
// error.
BodyId Rigidbody2D::Live(const char* what) const {
    if (!HasBody()) {
        throw std::logic_error(std::string("Rigidbody2D.") + what + " on '" + GetGameObject().Name() +
                               "': the body exists only while the component is active");
    }
    return _body;
}

Vec2 Rigidbody2D::velocity() const { return World().LinearVelocity(Live("velocity")); }
void Rigidbody2D::SetVelocity(Vec2 v) { World().SetLinearVelocity(Live("SetVelocity"), v); }
float Rigidbody2D::angularVelocity() const { return World().AngularVelocity(Live("angularVelocity")); }
void Rigidbody2D::SetAngularVelocity(float w) { World().SetAngularVelocity(Live("SetAngularVelocity"), w); }
Vec2 Rigidbody2D::position() const { return World().Position(Live("position")); }
float Rigidbody2D::rotation() const { return World().Angle(Live("rotation")); }

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
    const BodyId body = Live("AddForce");
    if (mode == ForceMode2D::Force) {
        World().ApplyForceToCenter(body, force);
    } else {
        // Applied at the centre of mass, so the impulse changes the velocity without adding spin.
        World().ApplyLinearImpulse(body, force, World().WorldCenterOfMass(body));
    }
}

void Rigidbody2D::AddForceAtPosition(Vec2 force, Vec2 worldPoint, ForceMode2D mode) {
    const BodyId body = Live("AddForceAtPosition");
    if (mode == ForceMode2D::Force) {
        World().ApplyForce(body, force, worldPoint);
    } else {
        World().ApplyLinearImpulse(body, force, worldPoint);
    }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
    const BodyId body = Live("AddTorque");
    // Dividing by the step length makes one step add up to the requested impulse. If the step were
    // 0.02 s, an impulse of 3 would become a torque of 150, and 150 * 0.02 = 3. This relies on the
    // world advancing by kFixedStep.
    if (mode == ForceMode2D::Force) {
        World().ApplyTorque(body, torque);
    } else {
        // An angular impulse is a torque held for one step.
        World().ApplyTorque(body, torque / kFixedStep);
    }
}

void Rigidbody2D::MovePosition(Vec2 p) { World().MovePosition(Live("MovePosition"), p); }
void Rigidbody2D::MoveRotation(float degrees) { World().MoveRotation(Live("MoveRotation"), degrees); }

void Rigidbody2D::SetBodyType(BodyType type) {
    // Stored first because ApplyMass reads it. The mass is applied again after the switch since a
    // body that was not dynamic until now had its mass skipped.
    bodyType = type;
    if (HasBody()) {
        World().SetType(_body, type);
        ApplyMass();
    }
}

// With useAutoMass the value is only remembered; ApplyMass leaves the body alone.
void Rigidbody2D::SetMass(float value) {
    mass = value;
    if (HasBody()) ApplyMass();
}

void Rigidbody2D::SetLinearDrag(float drag) {
    // The field is what OnEnable copies into a new body, so a value set while inactive takes
    // effect at the next activation. The setters below work the same way.
    linearDrag = drag;
    if (HasBody()) World().SetLinearDrag(_body, drag);
}

void Rigidbody2D::SetAngularDrag(float drag) {
    angularDrag = drag;
    if (HasBody()) World().SetAngularDrag(_body, drag);
}

void Rigidbody2D::SetGravityScale(float scale) {
    gravityScale = scale;
    if (HasBody()) World().SetGravityScale(_body, scale);
}

void Rigidbody2D::SetFreezeRotation(bool freeze) {
    freezeRotation = freeze;
    if (HasBody()) World().SetFixedRotation(_body, freeze);
}

bool Rigidbody2D::IsSleeping() const { return !World().IsAwake(Live("IsSleeping")); }
void Rigidbody2D::WakeUp() { World().WakeUp(Live("WakeUp")); }

// Expects a live body; callers check HasBody or have just created one.
void Rigidbody2D::ApplyMass() {
    if (!useAutoMass && bodyType == BodyType::Dynamic) World().SetMass(_body, mass);
}

void Rigidbody2D::SyncToPhysics() {
    const Core::Transform& t = GetTransform();
    const Vec2 p = t.Position();
    const float r = t.Rotation();
    // Exact comparison works because the stored pose was read from the transform itself. Without
    // this exit the body would be teleported on every step, even when nobody moved it.
    if (p == _writtenPosition && r == _writtenRotation) return;
    World().SetTransform(_body, p, r);  // moved by hand: teleport
    _writtenPosition = p;
    _writtenRotation = r;
}

void Rigidbody2D::SyncFromPhysics() {
    // The simulation does not move static bodies, so their transform stays in charge.
    if (bodyType == BodyType::Static) return;
    Core::Transform& t = GetTransform();
    t.SetPosition(World().Position(_body));
    t.SetRotation(World().Angle(_body));
    // Read back: through a parent chain the stored value may round differently.
    _writtenPosition = t.Position();
    _writtenRotation = t.Rotation();
}

void Rigidbody2D::OnEnable() {
    Physics2D& physics = Physics2D::Current();
    const Core::Transform& t = GetTransform();
    BodyDef def;
    def.type = bodyType;
    def.position = t.Position();
    def.angle = t.Rotation();
    def.linearDrag = linearDrag;
    def.angularDrag = angularDrag;
    def.gravityScale = gravityScale;
    def.fixedRotation = freezeRotation;
    def.bullet = continuousCollision;
    _body = physics.World().CreateBody(def);
    // Recording the creation pose keeps the first SyncToPhysics from taking it for a hand move.
    _writtenPosition = def.position;
    _writtenRotation = def.angle;
    // The definition carries no mass, so it is set once the body exists.
    ApplyMass();
    physics.Register(*this);
    // Colliders that woke before this body sit on bodies of their own: move them here.
    for (Collider2D* collider : GetGameObject().GetComponentsInChildren<Collider2D>()) {
        // A collider moves only if its own lookup picks this body and it is not attached here yet.
        // One that answers to another body stays where it is, and none is rebuilt needlessly.
        if (collider->IsActiveAndEnabled() && collider->FindRigidbody() == this && collider->attachedRigidbody() != this) {
            collider->Rebuild();
        }
    }
    // Last, so that it runs with the body registered and its colliders in place.
    physics.RetryJoints();
}

void Rigidbody2D::OnDisable() {
    Physics2D* physics = Physics2D::TryCurrent();
    // Without a current Physics2D there is no world to remove the body from, and HasBody already
    // answers false.
    if (!physics) return;
    physics->Unregister(*this);
    if (physics->World().IsValid(_body)) physics->World().DestroyBody(_body);
    // Destroying the body ends its contacts, which queues exit events. The id is cleared before
    // the dispatch below, so code run from there sees no body.
    _body = {};
    physics->DispatchContacts();
    // Colliders still active lose their shapes with the body: give them their own.
    for (Collider2D* collider : GetGameObject().GetComponentsInChildren<Collider2D>()) {
        if (collider->IsActiveAndEnabled() && !collider->HasShape()) collider->Rebuild();
    }
}

} // namespace Brindlecove::Physics
