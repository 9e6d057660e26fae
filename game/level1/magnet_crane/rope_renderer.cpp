// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/rope_renderer.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/shape_renderer.hpp"
#include "game/level1/magnet_crane/rope_joint.hpp"

namespace Brindlecove::Level1::Magnet {

// Rebuilds the line from scratch on every late update: a point on the hide line, one for each
// visible segment in list order, then the hook's anchor in world space.
void RopeRenderer::LateUpdate(float)
{
    const Core::GameObject* hook = _hook.Get();
    if (_line == nullptr || hook == nullptr) return;
    std::vector<Core::Vec2> points;
    points.reserve(_segments.size() + 2);
    for (const RopeJoint* segment : _segments) {
        if (segment == nullptr || segment->IsHidden()) continue;
        const Core::Vec2 p = segment->GetTransform().Position();
        // The rope leaves the mouth straight above the first visible segment, so this point waits
        // until one is found.
        if (points.empty()) points.push_back({p.x, _hideLine});
        points.push_back(p);
    }
    const Core::Vec2 end = hook->GetTransform().TransformPoint(_hookAnchor);
    // With no visible segment the rope is one vertical: an end at (3, 1) and a hide line at 5 give
    // (3, 5), (3, 1).
    if (points.empty()) points.push_back({end.x, _hideLine});
    points.push_back(end);
    _line->useWorldSpace = true;
    _line->SetPositions(std::move(points));
}

} // namespace Brindlecove::Level1::Magnet
