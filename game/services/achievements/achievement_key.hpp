// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace Brindlecove {

// The name of each value is also the achievement's identifier at the game
// service, so renaming one orphans the players' progress.
enum class AchievementKey : int {
    COMPLETE_ALLY = 0,
    COMPLETE_BOTH = 1,
    COMPLETE_OLD_DOG = 2,
    RECYCLING = 3,
    SINK = 4,
    MICE_HUNT = 5,
};

inline constexpr std::array<std::string_view, 6> AchievementKeyNames{
    "COMPLETE_ALLY", "COMPLETE_BOTH", "COMPLETE_OLD_DOG", "RECYCLING", "SINK", "MICE_HUNT",
};

[[nodiscard]] constexpr std::string_view ToName(AchievementKey key) noexcept
{
    const auto index = static_cast<std::size_t>(key);
    return index < AchievementKeyNames.size() ? AchievementKeyNames[index] : std::string_view{};
}

[[nodiscard]] constexpr std::optional<AchievementKey> ParseAchievementKey(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < AchievementKeyNames.size(); ++i)
        if (AchievementKeyNames[i] == name)
            return static_cast<AchievementKey>(i);
    return std::nullopt;
}

} // namespace Brindlecove
