// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

#include "schema/messages/names.hpp"

namespace Brindlecove {

// The two detectives; on the wire they travel by name, never by number.
enum class Detective : int { OldDog = 0, Ally = 1 };

[[nodiscard]] constexpr std::string_view ToName(Detective detective) noexcept
{
    return Schema::Messages::DetectiveNames[detective == Detective::OldDog ? 0 : 1];
}

[[nodiscard]] constexpr Detective Other(Detective detective) noexcept
{
    return detective == Detective::OldDog ? Detective::Ally : Detective::OldDog;
}

// Exact names only; anything else is not a detective.
[[nodiscard]] constexpr std::optional<Detective> ParseDetective(std::string_view name) noexcept
{
    if (const auto index = Schema::Messages::IndexOf(Schema::Messages::DetectiveNames, name))
        return static_cast<Detective>(*index);
    return std::nullopt;
}

} // namespace Brindlecove
