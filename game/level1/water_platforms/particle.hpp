// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

#include "engine/core/component.hpp"
#include "engine/core/math.hpp"
#include "engine/physics/physics2d.hpp"

namespace Brindlecove::Physics {
class Rigidbody2D;
}

namespace Brindlecove::Level1::Water::Physics {

// A force-field area: drops inside it are pushed along its object's up
// direction with Force() every physics step.
class ForceField final : public Core::Component {
public:
    float _force = 1000.0f;
    [[nodiscard]] float Force() const noexcept { return _force; }
};

// One drop of the pour: a small physical body that falls, is pushed by
// force fields, and goes back to its pool at the first finish or respawn
// area it enters, or when its life runs out. Its timers count physics
// steps, so a run is the same for the same inputs.
class Particle final : public Core::Component, public Brindlecove::Physics::IContactHandler {
public:
    std::function<void(Particle&)> RespawnAction;
    std::function<void()> FinishAction;

    // Placed at the spout, unrotated, under it, moving at `velocity`; given
    // `torque` as a spin and `lifeTime` seconds to live.
    void Initialize(Core::GameObject& spout, float torque, float lifeTime, Core::Vec2 velocity = {});
    // The pool took it back: its life ends, any push it carried with it.
    void Retire() noexcept;

    [[nodiscard]] float AddedForce() const noexcept { return _addedForce; }
    [[nodiscard]] Core::Vec2 ForceDirection() const noexcept { return _forceDirection; }
    [[nodiscard]] bool IsLive() const noexcept { return _live; }

    void OnTriggerEnter2D(Brindlecove::Physics::Collider2D& other) override;
    void OnTriggerExit2D(Brindlecove::Physics::Collider2D& other) override;

protected:
    void FixedUpdate(float fixedDeltaTime) override;

private:
    [[nodiscard]] Brindlecove::Physics::Rigidbody2D* Body() const noexcept;
    void Respawn();

    float _addedForce = 0.0f;
    Core::Vec2 _forceDirection{};
    int _lifeSteps = 0;
    bool _live = false;
};

} // namespace Brindlecove::Level1::Water::Physics
