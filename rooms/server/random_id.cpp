// SPDX-License-Identifier: MIT
#include "rooms/server/random_id.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace Brindlecove::Rooms::Detail {

// Draws random bytes from the kernel and spells them as text, and checks texts that come in from
// elsewhere. The three functions share no state. RandomId's alphabet is the one IsValidRoomId
// accepts, so an id made from 1 to 48 bytes (2 to 64 characters) passes that check too.
std::string RandomId(std::size_t byteCount) {
    std::vector<std::uint8_t> bytes(byteCount);
    std::size_t filled = 0;
    while (filled < byteCount) {
        const auto n = getrandom(bytes.data() + filled, byteCount - filled, 0);
        if (n < 0) {
            // A signal can interrupt the call before it fills anything; a short read is also
            // normal, so the loop goes on from `filled`.
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed: no strong random source for session ids");
        }
        filled += static_cast<std::size_t>(n);
    }
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    out.reserve((byteCount * 4 + 2) / 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const auto b : bytes) {
        buffer = (buffer << 8) | b;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(buffer >> bits) & 0x3f]);
        }
    }
    // 16 bytes are 128 bits: 21 characters take 126, and the last 2 bits move up four places to
    // form the 22nd.
    if (bits > 0) out.push_back(alphabet[(buffer << (6 - bits)) & 0x3f]);
    return out;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

bool IsValidRoomId(std::string_view id) noexcept {
    if (id.empty() || id.size() > 64) return false;
    for (const char c : id) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

} // namespace Brindlecove::Rooms::Detail
