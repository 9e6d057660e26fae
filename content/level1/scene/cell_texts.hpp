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
// One text of the rooms' table ("Level1Rooms", content/level1/texts/rooms.csv,
// added to the shared store on first use) in the current language.
[[nodiscard]] std::string RoomText(std::string_view key);
inline constexpr std::string_view RoomsTable = "Level1Rooms";
// A panel for a puzzle of a later chapter: its introduction alone, until
// the puzzle and its hints are built.
[[nodiscard]] PuzzleHints IntroOnlyHints(std::string_view introKey);
// The panel of a stand-in puzzle, one a player cannot play yet: no
// introduction and no hints (the panel says there are none here yet). The
// rooms' table keeps the introductions for when the puzzles are built.
[[nodiscard]] inline PuzzleHints StandInHints() { return {}; }
// "short, short, long..." as a person would say the rhythm, from its symbols.
[[nodiscard]] std::string SpokenRhythm(const std::vector<Brindlecove::Level1::DoorKnock::MorseCode>& pattern);

} // namespace Brindlecove::Content::Level1
