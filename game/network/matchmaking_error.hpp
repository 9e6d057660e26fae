// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

namespace Brindlecove::Network {

// A refused create, join or reconnect, with the server's numeric code
// (4212: the room does not exist, 4215: a create's id is taken) or 1006 for a transport failure.
class MatchmakingError : public std::runtime_error {
public:
    inline static constexpr int RoomNotFound = 4212;
    // A create whose chosen id a live room already has.
    inline static constexpr int RoomIdTaken = 4215;

    MatchmakingError(int code, const std::string& message)
        : std::runtime_error(message), _code(code) {}

    [[nodiscard]] int Code() const noexcept { return _code; }

private:
    int _code;
};

} // namespace Brindlecove::Network
