// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove {

// The server's event counters (a partner's knocks among them) count 1..127
// and then start again at 1; 0 means nothing happened yet. Whether `current`
// is news after `last` is decided by serial-number arithmetic over that
// 127-value cycle (as RFC 1982 compares sequence numbers): a step forward of
// 1..63 is news, so 127 -> 1 is one knock, while a step of 64..126 reads as
// an older, re-delivered value. Values outside 0..127 (never sent) are not
// news, and a 0 never follows a real value.
[[nodiscard]] constexpr bool IsNewerKnockCounter(int last, int current) noexcept
{
    constexpr int Cycle = 127;
    constexpr int HalfCycle = Cycle / 2; // 63
    if (current < 1 || current > Cycle || last < 0 || last > Cycle)
        return false;
    if (last == 0)
        return true;
    const int step = ((current - last) % Cycle + Cycle) % Cycle;
    return step >= 1 && step <= HalfCycle;
}

} // namespace Brindlecove
