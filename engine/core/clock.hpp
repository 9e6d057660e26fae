// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>

namespace Brindlecove::Core {

// Source of time for the engine, in seconds from an arbitrary origin.
// Must never go backwards.
class Clock {
public:
    virtual ~Clock() = default;
    [[nodiscard]] virtual double Now() const noexcept = 0;
};

// Monotonic wall time, for the game.
class RealClock final : public Clock {
public:
    RealClock() noexcept : _origin(std::chrono::steady_clock::now()) {}
    [[nodiscard]] double Now() const noexcept override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - _origin).count();
    }

private:
    std::chrono::steady_clock::time_point _origin;
};

// Time that only moves when told to, for tests.
class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) noexcept : _now(start) {}
    [[nodiscard]] double Now() const noexcept override { return _now; }
    // Negative steps are ignored: time never goes backwards.
    void Advance(double seconds) noexcept {
        if (seconds > 0.0) _now += seconds;
    }

private:
    double _now;
};

} // namespace Brindlecove::Core
