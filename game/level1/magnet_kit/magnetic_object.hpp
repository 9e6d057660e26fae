// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "game/level1/magnet_kit/magnet_joint.hpp"
#include "game/level1/magnet_kit/magnetic.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Physics {
class Rigidbody2D;
}

namespace Brindlecove::Level1::Magnet {

// A loose body a magnet can pick up (an obstacle, a can, a ball): its body,
// the magnet it would hang from, and the hold between them.
class MagneticObject : public Core::Component, public IMagnetic {
public:
    Physics::Rigidbody2D* _rigidbody = nullptr;       // null: the body on this object
    Core::Handle<Physics::Rigidbody2D> _magnetBody;   // what it hangs from when held
    MagnetJoint _joint;
    Effects::EffectSequence* _grabbedFeedback = nullptr;

    void ChangeAttachment(bool attached) override;
    void OnGrabbed() override;
    [[nodiscard]] bool IsAttached() const noexcept { return _joint.IsAttached(); }
    [[nodiscard]] Physics::Rigidbody2D* Body() const noexcept;

protected:
    // A load that leaves the world (recycled, finished) lets go of the magnet.
    void OnDisable() override { _joint.Detach(); }
};

} // namespace Brindlecove::Level1::Magnet
