// SPDX-License-Identifier: MIT
#include "game/network/level1_enums.hpp"

#include "schema/messages/names.hpp"

namespace {

namespace M = Brindlecove::Schema::Messages;

} // namespace

namespace Brindlecove {

// Turns enumerators into the names they travel under, using each value as an index into a shared
// name table. The asserts tie a table's size to its last enumerator, here 9 + 1 = 10 names. An
// enumerator added at the end must therefore be put in the assert too, and names must stand in
// enumerator order, which is not checked.
static_assert(static_cast<std::size_t>(PlayerStayLocation::FinalDevice) + 1 == M::PlayerStayLocationNames.size());

std::string_view ToName(PlayerStayLocation location) noexcept
{
    return M::NameAt(M::PlayerStayLocationNames, static_cast<int>(location), M::PlayerStayLocationNames[0]);
}

} // namespace Brindlecove

namespace Brindlecove::Level1::Magnet {

static_assert(static_cast<std::size_t>(BallMoveDirection::Right) + 1 == M::BallMoveDirectionNames.size());

std::string_view ToName(BallMoveDirection direction) noexcept
{
    return M::NameAt(M::BallMoveDirectionNames, static_cast<int>(direction), M::BallMoveDirectionNames[0]);
}

} // namespace Brindlecove::Level1::Magnet

namespace Brindlecove::Level1::FinalDevice {

static_assert(static_cast<std::size_t>(ArmSymbol::Circle) + 1 == M::ArmSymbolNames.size());

std::string_view ToName(ArmSymbol symbol) noexcept
{
    // Index 0 is a real arm here, Triangle, not a None.
    return M::NameAt(M::ArmSymbolNames, static_cast<int>(symbol), M::ArmSymbolNames[0]);
}

} // namespace Brindlecove::Level1::FinalDevice
