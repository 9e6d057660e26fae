// SPDX-License-Identifier: MIT
#include "rooms/server/room_image.hpp"

#include <openssl/evp.h>

namespace Brindlecove::Rooms {

TokenHash HashToken(std::string_view secret) noexcept {
    TokenHash hash{};
    unsigned int length = 0;
    // EVP_Digest fails only when the allocator does; an all-zero hash then
    // matches no secret (Reconnect refuses zero hashes).
    if (EVP_Digest(secret.data(), secret.size(), hash.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != hash.size()) {
        hash.fill(0);
    }
    return hash;
}

} // namespace Brindlecove::Rooms
