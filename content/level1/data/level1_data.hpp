// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/flow/player/detective.hpp"
#include "game/level1/door_knock/settings_so.hpp"

namespace Brindlecove::Content::Level1 {

// The level's designer data as the client reads it (content/level1/puzzles.json,
// the same file the game server's rules read). Scene builders take their
// tuning from here and tests take the solutions from here.
struct WalkieTalkieData {
    int min = 0;
    int max = 99;
    int start1 = 0;
    int start2 = 0;
    int target1 = 0;
    int target2 = 0;
    int maxChange = 1;
};

struct Level1Data {
    WalkieTalkieData walkieTalkie;
    Brindlecove::Level1::DoorKnock::SettingsSO allyKnock;
    Brindlecove::Level1::DoorKnock::SettingsSO oldDogKnock;

    [[nodiscard]] const Brindlecove::Level1::DoorKnock::SettingsSO& Knock(Detective detective) const noexcept
    {
        return detective == Detective::Ally ? allyKnock : oldDogKnock;
    }
};

// Parses the data file; nullopt with `error` filled when a key is missing,
// has the wrong type or names an unknown Morse symbol.
[[nodiscard]] std::optional<Level1Data> ParseLevel1Data(std::string_view json, std::string* error = nullptr);
// The shipped file, built into the program; throws std::runtime_error if it
// does not parse (a broken build, not a player's problem).
[[nodiscard]] const Level1Data& DefaultLevel1Data();
[[nodiscard]] std::string_view EmbeddedLevel1Json() noexcept;

} // namespace Brindlecove::Content::Level1
