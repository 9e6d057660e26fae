// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/rope_joint.hpp"

#include "engine/core/transform.hpp"
#include "engine/physics/hinge_joint2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace Brindlecove::Level1::Magnet {

// References set beforehand are kept. The rope's top segment has no hinge, so _hingeJoint may stay
// null.
void RopeJoint::Awake()
{
    if (_rigidbody == nullptr) _rigidbody = GetComponent<Physics::Rigidbody2D>();
    if (_hingeJoint == nullptr) _hingeJoint = GetComponent<Physics::HingeJoint2D>();
}

// Saves the hinge limits and drags that Show() later restores. It must run while the segment still
// has its visible settings, because Hide() overwrites them and a later call would save the hidden
// ones.
void RopeJoint::Initialize(float hidePosition)
{
    _hidePosition = hidePosition;
    if (_hingeJoint != nullptr) {
        _useLimits = _hingeJoint->useLimits;
        _lowerLimit = _hingeJoint->lowerAngle;
        _upperLimit = _hingeJoint->upperAngle;
    }
    if (_rigidbody != nullptr) {
        _initialDrag = _rigidbody->linearDrag;
        _initialAngularDrag = _rigidbody->angularDrag;
    }
    _isHidden = GetTransform().Position().y >= hidePosition;
    // Passing true applies Hide() or Show() even though _isHidden was just set to match the
    // position.
    TryUpdateState(true);
}

// Acts only when the segment crosses the line, so it can be called often at little cost. A segment
// exactly on the line counts as hidden.
void RopeJoint::TryUpdateState(bool init)
{
    const bool above = GetTransform().Position().y >= _hidePosition;
    if (above && (!_isHidden || init)) {
        Hide();
    } else if (!above && (_isHidden || init)) {
        Show();
    }
}

// Locks the hinge at angle 0 and makes the body kinematic, so that inside the housing the segment
// is driven by TryMove() and not by forces.
void RopeJoint::Hide()
{
    _isHidden = true;
    if (_hingeJoint != nullptr) _hingeJoint->SetLimits(true, 0.0f, 0.0f);
    if (_rigidbody == nullptr) return;
    _rigidbody->SetLinearDrag(HiddenDrag);
    _rigidbody->SetAngularDrag(HiddenDrag);
    if (_rigidbody->bodyType != Physics::BodyType::Kinematic) {
        // The velocity is read before the change of type and put back after it, so the segment
        // keeps its pace as it enters the housing. Before the body exists there is nothing to read
        // or restore.
        const Core::Vec2 v = _rigidbody->HasBody() ? _rigidbody->velocity() : Core::Vec2{};
        _rigidbody->SetBodyType(Physics::BodyType::Kinematic);
        if (_rigidbody->HasBody()) {
            // Straight in the housing: no spin left from swinging.
            _rigidbody->SetAngularVelocity(0.0f);
            _rigidbody->SetVelocity(v);
        }
    }
}

// Undoes Hide() with the values saved by Initialize(). Once dynamic, the segment swings on its
// hinge again, starting from the velocity it had.
void RopeJoint::Show()
{
    _isHidden = false;
    if (_hingeJoint != nullptr) _hingeJoint->SetLimits(_useLimits, _lowerLimit, _upperLimit);
    if (_rigidbody == nullptr) return;
    _rigidbody->SetLinearDrag(_initialDrag);
    _rigidbody->SetAngularDrag(_initialAngularDrag);
    if (_rigidbody->bodyType != Physics::BodyType::Dynamic) _rigidbody->SetBodyType(Physics::BodyType::Dynamic);
}

// Visible segments ignore this: they are dynamic and follow the rope through their hinges, and
// setting their velocity would cancel the swing.
void RopeJoint::TryMove(Core::Vec2 velocity)
{
    if (_isHidden && _rigidbody != nullptr && _rigidbody->HasBody()) _rigidbody->SetVelocity(velocity);
}

void RopeJoint::StopMovement()
{
    if (!_isHidden || _rigidbody == nullptr || !_rigidbody->HasBody()) return;
    const Core::Vec2 v = _rigidbody->velocity();
    // Writes only when there is motion to cancel, so repeated calls on a resting segment leave its
    // body alone.
    if (v.x != 0.0f || v.y != 0.0f) _rigidbody->SetVelocity({0, 0});
}

} // namespace Brindlecove::Level1::Magnet
