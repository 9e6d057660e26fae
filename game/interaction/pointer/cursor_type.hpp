// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Brindlecove {

// Lists the cursor shapes and converts them to and from their names, using the gapless values 0 to
// 10 as indexes into CursorTypeNames, so enum, count and table must change together.
enum class CursorType : int {
    Default = 0,
    Zoom = 1,
    Grab = 2,
    Grabbing = 3,
    Rotate = 4,
    Rotating = 5,
    Push = 6,
    Pushing = 7,
    Draw = 8,
    Knock = 9,
    Talk = 10,
};

inline constexpr int CursorTypeCount = 11;

inline constexpr std::array<std::string_view, CursorTypeCount> CursorTypeNames{
    "Default", "Zoom", "Grab", "Grabbing", "Rotate", "Rotating", "Push", "Pushing", "Draw", "Knock", "Talk"};

[[nodiscard]] constexpr std::string_view CursorTypeName(CursorType type) noexcept
{
    const int index = static_cast<int>(type);
    // The index is signed, so both ends are checked; a value outside the enum gives an empty view.
    return index >= 0 && index < CursorTypeCount ? CursorTypeNames[static_cast<std::size_t>(index)] : std::string_view{};
}

[[nodiscard]] constexpr std::optional<CursorType> CursorTypeFromName(std::string_view name) noexcept
{
    // Whole names in exact case only: "Push" gives the value 6, "push" gives nullopt.
    for (int i = 0; i < CursorTypeCount; ++i)
        if (CursorTypeNames[static_cast<std::size_t>(i)] == name)
            return static_cast<CursorType>(i);
    return std::nullopt;
}

} // namespace Brindlecove
