// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/level1/door_knock/settings_so.hpp"

namespace Brindlecove::Content::Level1 {

struct Level1Data;

// The texts of one hints panel; the last hint is the solution.
struct PuzzleHints {
    std::string intro;
    std::vector<std::string> ally;
    std::vector<std::string> oldDog;
};

[[nodiscard]] PuzzleHints WalkieTalkieHints(const Level1Data& data);
[[nodiscard]] PuzzleHints DoorKnockHints(const Level1Data& data);
// One text of the level's table in the current language (the key itself when missing).
[[nodiscard]] std::string HintButtonText(std::string_view key);
// "short, short, long..." as a person would say the rhythm, from its symbols.
[[nodiscard]] std::string SpokenRhythm(const std::vector<Brindlecove::Level1::DoorKnock::MorseCode>& pattern);

} // namespace Brindlecove::Content::Level1
