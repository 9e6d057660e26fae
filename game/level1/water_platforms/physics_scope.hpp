// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/core/component.hpp"

namespace Brindlecove::Physics {
class Physics2D;
}

namespace Brindlecove::Level1::Water::Physics {

// Keeps the engine's 2D physics running while the pour is in the scene: it
// uses the engine's Physics2D when one exists and otherwise owns one for as
// long as it lives (the level has no other physical props yet).
class PhysicsScope final : public Core::Component {
public:
    PhysicsScope();
    ~PhysicsScope() override;
    [[nodiscard]] bool OwnsPhysics() const noexcept { return _owned != nullptr; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::unique_ptr<Brindlecove::Physics::Physics2D> _owned;
};

} // namespace Brindlecove::Level1::Water::Physics
