// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace Brindlecove {

class RandomString {
public:
    static constexpr const char* Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

    // `length` characters drawn uniformly from Alphabet with the operating
    // system's cryptographic generator, so codes cannot be predicted from the
    // time they were made. Throws std::invalid_argument for a negative length.
    [[nodiscard]] static std::string Generate(int length);
};

} // namespace Brindlecove
