// SPDX-License-Identifier: MIT
#include "server/game/expected_rooms.hpp"

#include <vector>

namespace Brindlecove::Server {

void ExpectedRooms::Expect(std::string_view roomId, Clock::time_point now)
{
    std::vector<std::string> expired;
    {
        const std::lock_guard lock(_mutex);
        for (auto it = _ids.begin(); it != _ids.end();) {
            if (now - it->second > _lifetime) {
                expired.push_back(it->first);
                it = _ids.erase(it);
            } else {
                ++it;
            }
        }
        _ids.insert_or_assign(std::string(roomId), now);
    }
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
    _ids.erase(it);
    return fresh;
}

std::size_t ExpectedRooms::Count() const
{
    const std::lock_guard lock(_mutex);
    return _ids.size();
}

} // namespace Brindlecove::Server
