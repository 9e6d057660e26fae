// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

// Enumerations that travel by name in game-room messages. They belong to
// their puzzles' namespaces; the senders in command.hpp convert them with the
// name tables of schema/messages/names.hpp, which the server reads too.
namespace Brindlecove {

enum class PlayerStayLocation : int {
    None = 0,
    EscapeWall = 1,
    MagnetWall = 2,
    DoorsWall = 3,
    WaterWall = 4,
    CrossWindow = 5,
    CatMouse = 6,
    MagnetCrane = 7,
    MagnetMaze = 8,
    FinalDevice = 9,
};

[[nodiscard]] std::string_view ToName(PlayerStayLocation location) noexcept;

} // namespace Brindlecove

namespace Brindlecove::Level1::Magnet {

enum class BallMoveDirection : int { None = 0, Left = 1, Right = 2 };

[[nodiscard]] std::string_view ToName(BallMoveDirection direction) noexcept;

} // namespace Brindlecove::Level1::Magnet

namespace Brindlecove::Level1::FinalDevice {

enum class ArmSymbol : int { Triangle = 0, Square = 1, Pentagon = 2, Circle = 3 };

[[nodiscard]] std::string_view ToName(ArmSymbol symbol) noexcept;

} // namespace Brindlecove::Level1::FinalDevice
