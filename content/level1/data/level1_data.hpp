// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/flow/player/detective.hpp"
#include "game/level1/door_knock/settings_so.hpp"
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Content::Level1 {

using Schema::Data::WalkieTalkieData;

// The level's designer data as the client's scenes take it, built from the
// shared reader of content/level1/puzzles.json (the file the game server's
// rules read). Scene builders take their tuning from here and tests take the
// solutions from here.
struct Level1Data {
    WalkieTalkieData walkieTalkie;
    Brindlecove::Level1::DoorKnock::SettingsSO allyKnock;
    Brindlecove::Level1::DoorKnock::SettingsSO oldDogKnock;

    [[nodiscard]] const Brindlecove::Level1::DoorKnock::SettingsSO& Knock(Detective detective) const noexcept
    {
        return detective == Detective::Ally ? allyKnock : oldDogKnock;
    }
};

// The door's settings from the shared data; nullopt with `error` filled when
// a rhythm names an unknown Morse symbol.
[[nodiscard]] std::optional<Level1Data> FromPuzzleData(const Schema::Data::PuzzleData& data,
                                                       std::string* error = nullptr);
// Parses the data file; nullopt with `error` filled when a key is missing,
// has the wrong type or names an unknown Morse symbol.
[[nodiscard]] std::optional<Level1Data> ParseLevel1Data(std::string_view json, std::string* error = nullptr);
// The shipped file, built into the program; throws std::runtime_error if it
// does not parse (a broken build, not a player's problem).
[[nodiscard]] const Level1Data& DefaultLevel1Data();
[[nodiscard]] inline std::string_view EmbeddedLevel1Json() noexcept { return Schema::Data::EmbeddedPuzzleJson(); }

} // namespace Brindlecove::Content::Level1
