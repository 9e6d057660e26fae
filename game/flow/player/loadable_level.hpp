// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "schema/messages/names.hpp"

namespace Brindlecove {

// Every scene the game can load; travels as its name.
enum class LoadableLevel : int {
    MainMenu = 0,
    Level1 = 1,
    Level2 = 2,
    Level3 = 3,
    Level4 = 4,
    Level5 = 5,
    Cutscene1Intro = 6,
    Cutscene2 = 7,
    Cutscene3 = 8,
    Cutscene4 = 9,
    Cutscene5 = 10,
    Unknown = 11,
};

// The names are the protocol's (schema/messages/names.hpp), shared with the server.
using Schema::Messages::LoadableLevelNames;
static_assert(static_cast<std::size_t>(LoadableLevel::Unknown) + 1 == LoadableLevelNames.size());

[[nodiscard]] constexpr std::string_view ToName(LoadableLevel level) noexcept
{
    const auto index = static_cast<std::size_t>(level);
    return index < LoadableLevelNames.size() ? LoadableLevelNames[index] : "Unknown";
}

[[nodiscard]] constexpr std::optional<LoadableLevel> ParseLoadableLevel(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < LoadableLevelNames.size(); ++i)
        if (LoadableLevelNames[i] == name)
            return static_cast<LoadableLevel>(i);
    return std::nullopt;
}

} // namespace Brindlecove
