// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string_view>

namespace Brindlecove {

// The two detectives; on the wire they travel by name, never by number.
enum class Detective : int { OldDog = 0, Ally = 1 };

[[nodiscard]] constexpr std::string_view ToName(Detective detective) noexcept
{
    return detective == Detective::OldDog ? "OldDog" : "Ally";
}

[[nodiscard]] constexpr Detective Other(Detective detective) noexcept
{
    return detective == Detective::OldDog ? Detective::Ally : Detective::OldDog;
}

// Exact names only; anything else is not a detective.
[[nodiscard]] constexpr std::optional<Detective> ParseDetective(std::string_view name) noexcept
{
    if (name == "OldDog")
        return Detective::OldDog;
    if (name == "Ally")
        return Detective::Ally;
    return std::nullopt;
}

} // namespace Brindlecove
