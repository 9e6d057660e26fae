// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

// The game room ids the matchmaker allocated to this game server. Filled from
// the message bus (any thread), read when a room is created (I/O thread).
class ExpectedRooms {
public:
    using Clock = std::chrono::steady_clock;
    // expired(roomId): an id nobody opened in time, so its slot can be freed.
    explicit ExpectedRooms(Clock::duration lifetime, std::function<void(const std::string&)> expired = {})
        : _lifetime(lifetime), _expired(std::move(expired))
    {
    }

    void Expect(std::string_view roomId, Clock::time_point now);
    // True (and forgotten) when the id is expected and not yet expired.
    [[nodiscard]] bool Take(std::string_view roomId, Clock::time_point now);
    [[nodiscard]] std::size_t Count() const;

private:
    void Unlist(const std::string& roomId, Clock::time_point at);

    Clock::duration _lifetime;
    std::function<void(const std::string&)> _expired;
    mutable std::mutex _mutex;
    std::map<std::string, Clock::time_point, std::less<>> _ids;
    // The same ids by the time they were named, so expiry looks only at the
    // oldest: a scan of every id per allocation made thousands of
    // outstanding allocations cost quadratic time on the matchmaker's thread.
    std::multimap<Clock::time_point, std::string> _byTime;
};

} // namespace Brindlecove::Server
