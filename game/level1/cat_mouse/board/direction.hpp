// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace Brindlecove::Level1::CatMouse {

// Values are the wire and data order; `None` is only a mouse's "no direction".
enum class Direction : int { Left = 0, Right = 1, Down = 2, Up = 3, None = 4 };

inline constexpr Direction BoardDirections[] = {Direction::Left, Direction::Right, Direction::Down, Direction::Up};

// A mouse at a dead end turns a quarter: left-turners go Left->Down->Right->Up.
[[nodiscard]] constexpr Direction Turn(Direction moving, bool turnsLeft) noexcept
{
    switch (moving) {
    case Direction::Left: return turnsLeft ? Direction::Down : Direction::Up;
    case Direction::Right: return turnsLeft ? Direction::Up : Direction::Down;
    case Direction::Down: return turnsLeft ? Direction::Right : Direction::Left;
    case Direction::Up: return turnsLeft ? Direction::Left : Direction::Right;
    case Direction::None: break;
    }
    return Direction::None;
}

// The mouse's absolute rotation about the view axis, degrees (Up is 0).
[[nodiscard]] constexpr float AngleOf(Direction d) noexcept
{
    switch (d) {
    case Direction::Left: return 90.0f;
    case Direction::Right: return -90.0f;
    case Direction::Down: return 180.0f;
    case Direction::Up:
    case Direction::None: break;
    }
    return 0.0f;
}

[[nodiscard]] constexpr std::string_view ToName(Direction d) noexcept
{
    switch (d) {
    case Direction::Left: return "Left";
    case Direction::Right: return "Right";
    case Direction::Down: return "Down";
    case Direction::Up: return "Up";
    case Direction::None: break;
    }
    return "None";
}

// The four board directions by exact name; "None" is not a direction a level can give.
[[nodiscard]] constexpr std::optional<Direction> ParseBoardDirection(std::string_view name) noexcept
{
    for (Direction d : BoardDirections)
        if (ToName(d) == name) return d;
    return std::nullopt;
}

} // namespace Brindlecove::Level1::CatMouse
