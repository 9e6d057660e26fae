// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/magnetic_object.hpp"

#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace Brindlecove::Level1::Magnet {

// Resolves the load's body and the magnet's, then lets the joint hold or free them. The grab
// effect is a separate call, so attaching alone is silent.
Physics::Rigidbody2D* MagneticObject::Body() const noexcept
{
    return _rigidbody != nullptr ? _rigidbody : GetComponent<Physics::Rigidbody2D>();
}

void MagneticObject::ChangeAttachment(bool attached)
{
    Physics::Rigidbody2D* body = Body();
    Physics::Rigidbody2D* magnet = _magnetBody.Get();
    if (attached && body != nullptr && magnet != nullptr) {
        (void)_joint.Attach(*body, *magnet);
    } else {
        // Also reached when attaching without a body or a magnet: an earlier hold is dropped.
        _joint.Detach();
    }
}

void MagneticObject::OnGrabbed()
{
    if (_grabbedFeedback != nullptr) _grabbedFeedback->Play();
}

} // namespace Brindlecove::Level1::Magnet
