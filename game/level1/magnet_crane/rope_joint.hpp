// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"

namespace Brindlecove::Physics {
class HingeJoint2D;
class Rigidbody2D;
}

namespace Brindlecove::Level1::Magnet {

// One segment of the crane's rope. At or above the hide line (inside the
// housing) a segment is hidden: kinematic, hinge locked straight, no drag,
// carried at the hook's velocity, so the housing reels the rope in and out
// without the load pulling it down. Below the line it is a dynamic body on
// its hinge with the limits and drags the scene gave it, and swings.
class RopeJoint final : public Core::Component {
public:
    static constexpr float HiddenDrag = 0.0f;

    Physics::Rigidbody2D* _rigidbody = nullptr;    // null: the body on this object
    Physics::HingeJoint2D* _hingeJoint = nullptr;  // null: the hinge on this object (the top segment has none)

    // Remembers the scene's limits and drags, then takes the state its height asks for.
    void Initialize(float hidePosition);
    // Hides or shows the segment when it has crossed the hide line (always when init).
    void TryUpdateState(bool init);
    // A hidden segment takes `velocity`; a visible one is the physics'.
    void TryMove(Core::Vec2 velocity);
    // A hidden segment that moves stops.
    void StopMovement();
    [[nodiscard]] bool IsHidden() const noexcept { return _isHidden; }

protected:
    void Awake() override;

private:
    void Hide();
    void Show();

    float _lowerLimit = 0.0f;
    float _upperLimit = 0.0f;
    bool _useLimits = false;
    float _initialDrag = 0.0f;
    float _initialAngularDrag = 0.0f;
    float _hidePosition = 0.0f;
    bool _isHidden = false;
};

} // namespace Brindlecove::Level1::Magnet
