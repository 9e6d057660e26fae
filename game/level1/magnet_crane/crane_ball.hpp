// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/handle.hpp"
#include "engine/physics/physics2d.hpp"
#include "game/level1/magnet_kit/ball.hpp"
#include "game/level1/magnet_kit/magnet_joint.hpp"
#include "game/level1/magnet_kit/magnetic.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::Magnet {

// The ball the crane must bring to the finish. It hangs from the crane's
// magnet while held; entering a zone tagged "Finish" finishes it (the
// callbacks run once) and it leaves the hall: it rolls on in Ally's maze.
class CraneBall final : public Ball, public IMagnetic, public Physics::IContactHandler {
public:
    static constexpr const char* FinishTag = "Finish";

    Physics::Rigidbody2D* _rigidbody = nullptr;  // null: the body on this object
    Core::Handle<Physics::Rigidbody2D> _magnetBody;
    MagnetJoint _ballJoint;
    Effects::EffectSequence* _grabbedFeedback = nullptr;

    void ChangeAttachment(bool attached) override;
    void OnGrabbed() override;
    [[nodiscard]] bool IsAttached() const noexcept { return _ballJoint.IsAttached(); }
    void OnTriggerEnter2D(Physics::Collider2D& other) override;

protected:
    void OnDisable() override { _ballJoint.Detach(); }
};

} // namespace Brindlecove::Level1::Magnet
