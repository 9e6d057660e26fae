// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Brindlecove::Rooms::Detail {

// byteCount random bytes from the kernel's CSPRNG (getrandom), as unpadded
// base64url: 16 bytes (128 bits) give 22 characters.
[[nodiscard]] std::string RandomId(std::size_t byteCount = 16);

// Comparison whose time does not depend on where the texts differ.
[[nodiscard]] bool ConstantTimeEquals(std::string_view a, std::string_view b) noexcept;

// 1 to 64 characters of A-Z a-z 0-9 _ -.
[[nodiscard]] bool IsValidRoomId(std::string_view id) noexcept;

} // namespace Brindlecove::Rooms::Detail
