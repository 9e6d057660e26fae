// SPDX-License-Identifier: MIT
#include "game/network/level1_enums.hpp"

#include <array>

namespace Brindlecove {

std::string_view ToName(PlayerStayLocation location) noexcept
{
    static constexpr std::array<std::string_view, 10> names{
        "None", "EscapeWall", "MagnetWall", "DoorsWall", "WaterWall",
        "CrossWindow", "CatMouse", "MagnetCrane", "MagnetMaze", "FinalDevice",
    };
    const auto index = static_cast<std::size_t>(location);
    return index < names.size() ? names[index] : "None";
}

} // namespace Brindlecove

namespace Brindlecove::Level1::Magnet {

std::string_view ToName(BallMoveDirection direction) noexcept
{
    switch (direction) {
    case BallMoveDirection::Left: return "Left";
    case BallMoveDirection::Right: return "Right";
    case BallMoveDirection::None: break;
    }
    return "None";
}

} // namespace Brindlecove::Level1::Magnet

namespace Brindlecove::Level1::FinalDevice {

std::string_view ToName(ArmSymbol symbol) noexcept
{
    switch (symbol) {
    case ArmSymbol::Triangle: return "Triangle";
    case ArmSymbol::Square: return "Square";
    case ArmSymbol::Pentagon: return "Pentagon";
    case ArmSymbol::Circle: return "Circle";
    }
    return "Triangle";
}

} // namespace Brindlecove::Level1::FinalDevice
