// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/direction.hpp"

namespace Brindlecove::Level1::Magnet {

// None, and any number outside the enum, gives (0, 0), so an unexpected value means no movement.
Core::Vec2 VectorOf(Direction direction) noexcept
{
    switch (direction) {
    case Direction::Left: return {-1, 0};
    case Direction::Right: return {1, 0};
    case Direction::Down: return {0, -1};
    case Direction::Up: return {0, 1};
    case Direction::None: break;
    }
    return {0, 0};
}

// The edges belong to the dead zone. With a = 10, (10, 0) is None, (12, 3) is Right, and (12, -11)
// keeps the previous way, so a drag through a corner does not flicker.
Direction FromDrag(Core::Vec2 d, float a, Direction previous) noexcept
{
    const bool xInside = -a <= d.x && d.x <= a;
    const bool yInside = -a <= d.y && d.y <= a;
    if (xInside && yInside) return Direction::None;
    if (d.x > a && yInside) return Direction::Right;
    if (d.x < -a && yInside) return Direction::Left;
    if (d.y > a && xInside) return Direction::Up;
    if (d.y < -a && xInside) return Direction::Down;
    return previous;
}

// There is no dead zone: (0.1, -1) is already Right.
Direction FromInput(Core::Vec2 v) noexcept
{
    if (v.x > 0) return Direction::Right;
    if (v.x < 0) return Direction::Left;
    if (v.y > 0) return Direction::Up;
    if (v.y < 0) return Direction::Down;
    return Direction::None;
}

} // namespace Brindlecove::Level1::Magnet
