// SPDX-License-Identifier: MIT
#include "game/level1/magnet_maze/maze_math.hpp"

#include <algorithm>
#include <cmath>

namespace Brindlecove::Level1::Magnet {

// Pure calculations with no state of their own: sound levels for a rolling ball, the lean of a
// lifted plug, and a test against two corner markers.
RollSound RollFor(float speed, float magnitude, bool onMetal, bool onPipe) noexcept
{
    RollSound sound;
    // The negated comparison also keeps a NaN speed silent.
    if (!(speed > magnitude)) return sound;
    // At speed 2, k is 0.5: metal pitch 0.6, pipe pitch 0.8.
    const float k = std::min(speed / FullRollSpeed, 1.0f);
    sound.metalPitch = 0.4f + 0.4f * k;
    sound.pipePitch = 0.6f + 0.4f * k;
    if (onPipe) {
        sound.pipeVolume = k;
    } else if (onMetal) {
        sound.metalVolume = k;
    }
    sound.moving = true;
    return sound;
}

std::optional<float> PlugTilt(Core::Vec2 lifted, float distancePerDegree) noexcept
{
    if (lifted.y <= 0 || lifted.x == 0 || !(distancePerDegree > 0)) return std::nullopt;
    const float sign = lifted.x > 0 ? 1.0f : -1.0f;
    // With 0.05 per degree, a lift of (-0.3, 0.1) gives -2 degrees.
    return sign * std::min(std::fabs(lifted.x), lifted.y) / distancePerDegree;
}

bool InsideMarkers(Core::Vec2 p, Core::Vec2 leftTop, Core::Vec2 rightBottom) noexcept
{
    return leftTop.x <= p.x && p.x <= rightBottom.x && rightBottom.y <= p.y && p.y <= leftTop.y;
}

} // namespace Brindlecove::Level1::Magnet
