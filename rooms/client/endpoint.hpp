// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Rooms {

// "ws://host[:port][/path]" or "wss://..."; host may be a name, an IPv4
// address or a bracketed IPv6 address. Default ports 80 and 443.
struct ParsedEndpoint {
    bool tls = false;
    std::string host;   // without brackets
    std::uint16_t port = 0;
    std::string target; // path and query, at least "/"
};

// Empty for anything else; why, when given, says what is wrong.
[[nodiscard]] std::optional<ParsedEndpoint> ParseEndpoint(std::string_view text, std::string* why = nullptr);

} // namespace Brindlecove::Rooms
