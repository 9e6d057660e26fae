// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"

namespace Brindlecove::Render {
class LineRenderer;
}

namespace Brindlecove::Level1::Magnet {

class RopeJoint;

// Draws the rope from the housing's mouth down through the visible segments
// to the hook; the segments inside the housing are not drawn.
class RopeRenderer final : public Core::Component {
public:
    Render::LineRenderer* _line = nullptr;
    std::vector<RopeJoint*> _segments;  // top to bottom
    Core::Handle<Core::GameObject> _hook;
    Core::Vec2 _hookAnchor{};  // the rope's end on the hook, hook-local
    float _hideLine = 0.0f;    // world height of the housing's mouth

protected:
    void LateUpdate(float deltaTime) override;
};

} // namespace Brindlecove::Level1::Magnet
