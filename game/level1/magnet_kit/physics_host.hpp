// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/core/component.hpp"

namespace Brindlecove::Core {
class Scene;
}
namespace Brindlecove::Physics {
class Physics2D;
}

namespace Brindlecove::Level1::Magnet {

// The level's physics world, owned by an object of the scene so that it
// goes with the scene. The app makes no world of its own; the first physics
// puzzle a builder lays out makes it here, and the next finds it.
class PhysicsHost final : public Core::Component {
public:
    static constexpr const char* ObjectName = "Physics";

    // The engine's Physics2D: the one that exists (a test's, or an earlier
    // builder's), or a new one on a root object of `scene`.
    static Physics::Physics2D& Ensure(Core::Scene& scene);
    ~PhysicsHost() override;

private:
    std::unique_ptr<Physics::Physics2D> _physics;
};

} // namespace Brindlecove::Level1::Magnet
