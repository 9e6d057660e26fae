// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Brindlecove::Schema {
class Allocation;
}

namespace Brindlecove::Matchmaker {

// An allocation that cannot be connected to (status other than "allocated").
class NotAllocatedException : public std::runtime_error {
public:
    NotAllocatedException() : std::runtime_error("Allocation is not allocated") {}
};

class AllocationEndpoint {
public:
    // wss:// when the allocation is secure (the game server runs with TLS),
    // and for a host name without a port; else ws://. ip:port, the port left
    // out when 0; IPv6 addresses are bracketed. Throws NotAllocatedException
    // unless status is "allocated".
    [[nodiscard]] static std::string GetEndpoint(const Schema::Allocation& allocation);
    [[nodiscard]] static std::string GetEndpoint(std::string_view status, std::string_view ip, std::uint16_t port,
                                                 bool secure);
};

} // namespace Brindlecove::Matchmaker
