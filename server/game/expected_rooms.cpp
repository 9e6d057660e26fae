// SPDX-License-Identifier: MIT
#include "server/game/expected_rooms.hpp"

#include <vector>

namespace Brindlecove::Server {

// Tracks awaited room ids in two maps under one mutex: _ids finds an id, _byTime orders the same
// ids by age. Expect drops expired ids from the old end, then adds or renews one; Take removes an
// id and tells whether it was still fresh. Both maps must change together.
void ExpectedRooms::Expect(std::string_view roomId, Clock::time_point now)
{
    std::vector<std::string> expired;
    {
        const std::lock_guard lock(_mutex);
        while (!_byTime.empty() && now - _byTime.begin()->first > _lifetime) {
            auto oldest = _byTime.extract(_byTime.begin());
            _ids.erase(oldest.mapped());
            expired.push_back(std::move(oldest.mapped()));
        }
        const auto [it, added] = _ids.try_emplace(std::string(roomId), now);
        if (!added) {
            Unlist(it->first, it->second);
            it->second = now;
        }
        _byTime.emplace(now, it->first);
    }
    // Called after the lock is released, so the callback may use this object without deadlock.
    if (_expired) {
        for (const auto& id : expired) _expired(id);
    }
}

bool ExpectedRooms::Take(std::string_view roomId, Clock::time_point now)
{
    const std::lock_guard lock(_mutex);
    const auto it = _ids.find(roomId);
    if (it == _ids.end()) return false;
    const bool fresh = now - it->second <= _lifetime;
    // Must precede the erase, which destroys the key and time it reads.
    Unlist(it->first, it->second);
    _ids.erase(it);
    return fresh;
}

void ExpectedRooms::Unlist(const std::string& roomId, Clock::time_point at)
{
    // Several ids can share one time, so the name decides.
    auto [first, last] = _byTime.equal_range(at);
    for (; first != last; ++first) {
        if (first->second == roomId) {
            _byTime.erase(first);
            return;
        }
    }
}

std::size_t ExpectedRooms::Count() const
{
    const std::lock_guard lock(_mutex);
    return _ids.size();
}

} // namespace Brindlecove::Server
