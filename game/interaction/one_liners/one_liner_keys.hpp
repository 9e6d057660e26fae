// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Brindlecove::OneLiners {

// Each name is also the clip's file name and the bubble's translation key.
// OL_A_ lines are Ally's, OL_O_ lines OldDog's.
enum class OneLinerKeys : int {
    // Values run from 0 without gaps because ToName and ParseOneLinerKey use them as indexes into
    // OneLinerKeyNames. A new key needs its name at the same position in that table.
    OL_A_LOCKED_1 = 0,
    OL_A_ELECTRONICS = 1,
    OL_A_OTHER_EYE = 2,
    OL_A_WINDOW_OLD_DOG = 3,
    OL_A_THREE_LOCKS = 4,
    OL_A_THREE_LOCKS_ONE_UNLOCKED = 5,
    OL_A_THREE_LOCKS_TWO_UNLOCKED = 6,
    OL_A_DOOR_LIGHT_1 = 7,
    OL_A_DOOR_LIGHT_2 = 8,
    OL_A_DONE_1 = 9,
    OL_A_DONE_2 = 10,
    OL_A_DONE_3 = 11,
    OL_A_NOTHING_TO_DO_YET_1 = 12,
    OL_A_SLIDER_PAPER = 13,
    OL_O_LOCKED_1 = 14,
    OL_O_ELECTRONICS = 15,
    OL_O_OTHER_EYE = 16,
    OL_O_WINDOW_ALLY = 17,
    OL_O_THREE_LOCKS = 18,
    OL_O_THREE_LOCKS_ONE_UNLOCKED = 19,
    OL_O_THREE_LOCKS_TWO_UNLOCKED = 20,
    OL_O_DOOR_LIGHT_1 = 21,
    OL_O_DOOR_LIGHT_2 = 22,
    OL_O_DONE_1 = 23,
    OL_O_DONE_2 = 24,
    OL_O_DONE_3 = 25,
    // The last two OL_O_ keys are in the opposite order to their OL_A_ counterparts, so adding 14
    // to an OL_A_ value finds the matching OL_O_ line only for 0 to 11.
    OL_O_SLIDER_PAPER = 26,
    OL_O_NOTHING_TO_DO_YET_1 = 27,
};

// Ordered by enum value: entry 14 is the name of OL_O_LOCKED_1. The size is fixed at 28, so a list
// with too few names would still compile and leave empty ones at the end.
inline constexpr std::array<std::string_view, 28> OneLinerKeyNames{
    "OL_A_LOCKED_1", "OL_A_ELECTRONICS", "OL_A_OTHER_EYE", "OL_A_WINDOW_OLD_DOG", "OL_A_THREE_LOCKS",
    "OL_A_THREE_LOCKS_ONE_UNLOCKED", "OL_A_THREE_LOCKS_TWO_UNLOCKED", "OL_A_DOOR_LIGHT_1", "OL_A_DOOR_LIGHT_2",
    "OL_A_DONE_1", "OL_A_DONE_2", "OL_A_DONE_3", "OL_A_NOTHING_TO_DO_YET_1", "OL_A_SLIDER_PAPER",
    "OL_O_LOCKED_1", "OL_O_ELECTRONICS", "OL_O_OTHER_EYE", "OL_O_WINDOW_ALLY", "OL_O_THREE_LOCKS",
    "OL_O_THREE_LOCKS_ONE_UNLOCKED", "OL_O_THREE_LOCKS_TWO_UNLOCKED", "OL_O_DOOR_LIGHT_1", "OL_O_DOOR_LIGHT_2",
    "OL_O_DONE_1", "OL_O_DONE_2", "OL_O_DONE_3", "OL_O_SLIDER_PAPER", "OL_O_NOTHING_TO_DO_YET_1",
};

[[nodiscard]] constexpr std::string_view ToName(OneLinerKeys key) noexcept
{
    // A negative value becomes a huge std::size_t, so the single upper bound catches it too and
    // the result is an empty view.
    const auto index = static_cast<std::size_t>(key);
    return index < OneLinerKeyNames.size() ? OneLinerKeyNames[index] : std::string_view{};
}

// Exact names only.
[[nodiscard]] constexpr std::optional<OneLinerKeys> ParseOneLinerKey(std::string_view name) noexcept
{
    // The position of the match is the key's value: "OL_O_LOCKED_1" is found at 14. An unknown or
    // empty name gives nullopt.
    for (std::size_t i = 0; i < OneLinerKeyNames.size(); ++i)
        if (OneLinerKeyNames[i] == name)
            return static_cast<OneLinerKeys>(i);
    return std::nullopt;
}

} // namespace Brindlecove::OneLiners
