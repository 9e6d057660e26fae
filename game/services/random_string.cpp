// SPDX-License-Identifier: MIT
#include "game/services/random_string.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace Brindlecove {

// Draws random bytes from getrandom in blocks of up to 64 and turns each accepted byte into a
// character, until the text is long enough. A length of 0 returns an empty text without asking the
// system.
std::string RandomString::Generate(int length) {
    if (length < 0) throw std::invalid_argument("RandomString::Generate: length must not be negative");
    constexpr unsigned kAlphabetSize = 36;
    // 252 = 7 * 36: bytes at or above it are dropped so every character is equally likely.
    constexpr unsigned kAcceptBelow = 256 - 256 % kAlphabetSize;
    std::string out;
    out.reserve(static_cast<std::size_t>(length));
    unsigned char pool[64];
    while (out.size() < static_cast<std::size_t>(length)) {
        const ssize_t got = ::getrandom(pool, sizeof pool, 0);
        if (got < 0) {
            // A signal interrupted the call before it delivered bytes, so it is simply repeated.
            if (errno == EINTR) continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        for (ssize_t i = 0; i < got && out.size() < static_cast<std::size_t>(length); ++i) {
            // Byte 251 gives 251 % 36 = 35, the final '9'. Bytes 252 to 255 would favour A to D.
            if (pool[i] < kAcceptBelow) out.push_back(Alphabet[pool[i] % kAlphabetSize]);
        }
    }
    return out;
}

} // namespace Brindlecove
