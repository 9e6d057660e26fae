// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>

namespace Brindlecove::Server::Rules {

// Fields suffixed 1 or A belong to Ally, 2 or B to OldDog.
enum class Side : std::uint8_t { OldDog = 0, Ally = 1 };

[[nodiscard]] constexpr bool IsAlly(Side side) noexcept { return side == Side::Ally; }

[[nodiscard]] constexpr std::int8_t ClampInt8(long long value) noexcept
{
    return static_cast<std::int8_t>(std::clamp<long long>(value, -128, 127));
}

// Counters that only ever rise (knocks, refusals, collisions) start again at
// 1 after 127 so they never read as a fall to a listener that compares.
[[nodiscard]] constexpr std::int8_t NextCounter(std::int8_t value) noexcept
{
    return value >= 127 ? std::int8_t{1} : static_cast<std::int8_t>(value + 1);
}

} // namespace Brindlecove::Server::Rules
