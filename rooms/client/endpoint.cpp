// SPDX-License-Identifier: MIT
#include "rooms/client/endpoint.hpp"

#include <charconv>

namespace Brindlecove::Rooms {
namespace {

// Splits a ws or wss address into TLS flag, host, port and request target by cutting string views
// from left to right. Each check that fails returns through Fail, which stores the reason if the
// caller wants one and yields an empty optional, so a caller never sees a half-filled result.
std::optional<ParsedEndpoint> Fail(std::string* why, const char* what) {
    if (why) *why = what;
    return std::nullopt;
}

} // namespace

std::optional<ParsedEndpoint> ParseEndpoint(std::string_view text, std::string* why) {
    ParsedEndpoint out;
    if (text.starts_with("wss://")) {
        out.tls = true;
        text.remove_prefix(6);
    } else if (text.starts_with("ws://")) {
        text.remove_prefix(5);
    } else {
        return Fail(why, "the endpoint must start with ws:// or wss://");
    }
    const auto slash = text.find_first_of("/?");
    const auto authority = text.substr(0, slash);
    out.target = slash == std::string_view::npos ? "/" : std::string(text.substr(slash));
    if (out.target.front() == '?') out.target.insert(out.target.begin(), '/');
    if (authority.find('@') != std::string_view::npos) return Fail(why, "user information is not supported in an endpoint");

    std::string_view host = authority, port;
    // An IPv6 address contains colons itself, so its port is looked for only after the closing
    // bracket.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return Fail(why, "unclosed '[' in the endpoint's IPv6 address");
        host = authority.substr(1, close - 1);
        const auto rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return Fail(why, "unexpected characters after the IPv6 address");
            port = rest.substr(1);
        }
    } else if (const auto colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return Fail(why, "the endpoint has no host");
    out.host = std::string(host);
    if (port.empty()) {
        out.port = out.tls ? 443 : 80;
    } else {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // The end check refuses trailing text such as "80x", and the range check refuses 65536,
        // which fits in unsigned but not in the 16-bit port.
        if (ec != std::errc{} || end != port.data() + port.size() || value == 0 || value > 65535) {
            return Fail(why, "the endpoint's port is not a number from 1 to 65535");
        }
        out.port = static_cast<std::uint16_t>(value);
    }
    return out;
}

} // namespace Brindlecove::Rooms
