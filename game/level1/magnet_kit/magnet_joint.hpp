// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/handle.hpp"
#include "engine/physics/physics_types.hpp"

namespace Brindlecove::Physics {
class Rigidbody2D;
}

namespace Brindlecove::Level1::Magnet {

// The hold of a magnet on one body. Box2D 2.4 has no per-joint switch, and a
// joint switched back on would pull the body to where it hung last time, so
// each Attach makes a new hinge at the bodies' present poses and Detach
// destroys it. The hinge's pin sits at the magnet's centre; `swingLimit`
// bounds how far the load turns about it (0: held rigid, within Box2D's
// angular slop of about 2 degrees).
class MagnetJoint {
public:
    float swingLimit = 0.0f;  // degrees either side of the angle at attach time

    // False (and nothing held) when either body is not live.
    bool Attach(Physics::Rigidbody2D& load, Physics::Rigidbody2D& magnet);
    void Detach() noexcept;
    [[nodiscard]] bool IsAttached() const noexcept;

private:
    Physics::JointId _joint;
};

} // namespace Brindlecove::Level1::Magnet
