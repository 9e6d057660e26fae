// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/math.hpp"

namespace Brindlecove::Level1::Magnet {

// The desk's four ways of the stick (values as the state's messages know them).
enum class Direction : int { None = 0, Left = 1, Right = 2, Down = 3, Up = 4 };

// (0,0), (-1,0), (1,0), (0,-1), (0,1).
[[nodiscard]] Core::Vec2 VectorOf(Direction direction) noexcept;

// The stick pulled `delta` (y up) from where the drag began: inside the dead
// zone on both axes is None; out along one axis alone is that way; out on
// both (a diagonal) keeps `previous`.
[[nodiscard]] Direction FromDrag(Core::Vec2 delta, float deadZone, Direction previous) noexcept;

// The keys' 2-D value: x wins over y, any sign counts.
[[nodiscard]] Direction FromInput(Core::Vec2 value) noexcept;

} // namespace Brindlecove::Level1::Magnet
