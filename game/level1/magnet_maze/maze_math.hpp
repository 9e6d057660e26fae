// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "engine/core/math.hpp"

// The maze's numbers as plain functions, so the rules read (and are tested)
// without a scene. World units are 100 reference pixels.
namespace Brindlecove::Level1::Magnet {

// Speeds at or above this (units per second; 400 reference pixels) roll at
// full volume and the highest pitch.
inline constexpr float FullRollSpeed = 4.0f;

// What the two rolling loops play at one physics step.
struct RollSound {
    float metalPitch = 0.4f, pipePitch = 0.6f;
    float metalVolume = 0, pipeVolume = 0;
    bool moving = false;
};

// The loops for a ball at `speed`: silent at or below `magnitude`; above it
// k = min(speed / FullRollSpeed, 1) sets the pitch (metal 0.4..0.8, pipe
// 0.6..1.0) and the volume of the floor the ball is on (a pipe wins when the
// ball touches both).
[[nodiscard]] RollSound RollFor(float speed, float magnitude, bool onMetal, bool onPipe) noexcept;

// The plug's lean while lifted `lifted` from where it lay at start: none
// unless it is raised (dy > 0) and moved sideways; else
// sign(dx) * min(|dx|, dy) / distancePerDegree degrees, towards the side it
// is lifted to.
[[nodiscard]] std::optional<float> PlugTilt(Core::Vec2 lifted, float distancePerDegree) noexcept;

// Whether `p` lies in the rectangle spanned by the top-left and bottom-right
// markers, edges included.
[[nodiscard]] bool InsideMarkers(Core::Vec2 p, Core::Vec2 leftTop, Core::Vec2 rightBottom) noexcept;

} // namespace Brindlecove::Level1::Magnet
