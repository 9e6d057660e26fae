// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/settings_so.hpp"

#include <array>

namespace Brindlecove::Level1::DoorKnock {

namespace {
// Converts Morse symbols to and from their names and reads values out of a rhythm's settings. A
// name's position in this table is its enum value, so the order must match MorseCode.
constexpr std::array<std::string_view, 5> kNames{"Dot", "Line", "SymbolSpace", "LetterSpace", "WordSpace"};
}

std::optional<MorseCode> ParseMorseCode(std::string_view name) noexcept
{
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<MorseCode>(i);
    return std::nullopt;
}

std::string_view ToName(MorseCode code) noexcept
{
    const auto index = static_cast<std::size_t>(code);
    return index < kNames.size() ? kNames[index] : std::string_view{};
}

float SettingsSO::GetDifficultyOffset(int index) const noexcept
{
    // This test must come first, since back() needs at least one entry. No entries means no
    // tolerance.
    if (progressiveDifficulty.empty()) return 0.0f;
    if (index < 0) index = 0;
    const auto at = static_cast<std::size_t>(index);
    // With entries 50, 80 and 120, index 1 gives 80 and index 7 gives 120.
    return at < progressiveDifficulty.size() ? progressiveDifficulty[at] : progressiveDifficulty.back();
}

std::vector<MorseCode> SettingsSO::Pattern() const
{
    if (isRandomized) return {};
    return signalPattern;
}

} // namespace Brindlecove::Level1::DoorKnock
