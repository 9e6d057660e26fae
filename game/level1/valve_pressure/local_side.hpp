// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Schema {
class WaterValve;
}

namespace Brindlecove::Level1::ValvePressure {

// The local detective's side of the water valve: A is Ally's, B OldDog's
// (Ally also without a local player, as the level's other puzzles assume).
[[nodiscard]] bool LocalIsA() noexcept;
[[nodiscard]] bool LocalSolved(const Schema::WaterValve& valve) noexcept;
// The current room's valve, or nullptr outside a room.
[[nodiscard]] const Schema::WaterValve* CurrentValve() noexcept;

} // namespace Brindlecove::Level1::ValvePressure
