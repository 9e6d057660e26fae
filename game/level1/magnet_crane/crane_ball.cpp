// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/crane_ball.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/collider2d.hpp"
#include "engine/physics/rigidbody2d.hpp"

namespace Brindlecove::Level1::Magnet {

void CraneBall::ChangeAttachment(bool attached)
{
    Physics::Rigidbody2D* body = _rigidbody != nullptr ? _rigidbody : GetComponent<Physics::Rigidbody2D>();
    Physics::Rigidbody2D* magnet = _magnetBody.Get();
    if (attached && body != nullptr && magnet != nullptr) {
        (void)_ballJoint.Attach(*body, *magnet);
    } else {
        _ballJoint.Detach();
    }
}

void CraneBall::OnGrabbed()
{
    if (_grabbedFeedback != nullptr) _grabbedFeedback->Play();
}

void CraneBall::OnTriggerEnter2D(Physics::Collider2D& other)
{
    if (Finished() || !other.CompareTag(FinishTag)) return;
    OnFinished();
    // Out of the hall in the step it arrived, whatever the frame rate (the
    // physics dispatch keeps a collider that leaves reachable for its exits).
    GetGameObject().SetActive(false);
}

} // namespace Brindlecove::Level1::Magnet
