// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/server/room_logic.hpp"

#include <chrono>
#include <functional>

namespace Brindlecove::Rooms::Detail {

// The room host's view of time: the WebSocket server backs it with the I/O
// loop's timers, tests with a manual clock.
class Scheduler {
public:
    virtual ~Scheduler() = default;
    // Runs fn once after delay (0 allowed; never inside this call).
    virtual TimerId After(std::chrono::nanoseconds delay, std::function<void()> fn) = 0;
    virtual void Cancel(TimerId id) noexcept = 0;
    [[nodiscard]] virtual std::chrono::steady_clock::time_point Now() const noexcept = 0;
};

} // namespace Brindlecove::Rooms::Detail
