// SPDX-License-Identifier: MIT
#include "content/level1/data/level1_data.hpp"

#include <stdexcept>

namespace Brindlecove::Content::Level1 {

namespace DK = Brindlecove::Level1::DoorKnock;

namespace {

// Turns the shared puzzle data into the settings the level's scenes take. Knock converts the
// door's section once for each detective and throws on an unknown Morse name; FromPuzzleData turns
// that into nullopt and a message. ParseLevel1Data puts the reading of the text in front of it,
// and DefaultLevel1Data keeps the result for the built-in data.
DK::SoundClip Clip(const Schema::Data::SoundClipData& clip)
{
    return {clip.name, static_cast<float>(clip.length)};
}

// Throws std::invalid_argument naming the symbol the door does not know.
DK::SettingsSO Knock(const Schema::Data::DoorKnockData& door, Detective detective)
{
    DK::SettingsSO s;
    s.dotClip = Clip(door.dotClip);
    s.lineClip = Clip(door.lineClip);
    s.emitterSignalsDelay = static_cast<float>(door.emitterSignalsDelay);
    s.progressiveDifficulty.assign(door.progressiveDifficulty.begin(), door.progressiveDifficulty.end());
    for (const auto& [name, delay] : door.morseDelays) {
        const auto code = DK::ParseMorseCode(name);
        if (!code) throw std::invalid_argument("doorKnock.morseDelays: unknown symbol " + name);
        // If two names parse to the same symbol, the later delay replaces the earlier one.
        s.morseDelaysDict[*code] = static_cast<float>(delay);
    }
    // All settings above are the same for both detectives; only the rhythm differs.
    const auto& pattern = detective == Detective::Ally ? door.allyPattern : door.oldDogPattern;
    for (const std::string& name : pattern) {
        const auto code = DK::ParseMorseCode(name);
        if (!code) {
            throw std::invalid_argument("doorKnock." + std::string(ToName(detective)) + ": unknown symbol " + name);
        }
        // The order of the names is kept, as it is the rhythm itself.
        s.signalPattern.push_back(*code);
    }
    return s;
}

} // namespace

std::optional<Level1Data> FromPuzzleData(const Schema::Data::PuzzleData& data, std::string* error)
{
    try {
        Level1Data level;
        level.walkieTalkie = data.walkieTalkie;
        level.allyKnock = Knock(data.doorKnock, Detective::Ally);
        level.oldDogKnock = Knock(data.doorKnock, Detective::OldDog);
        return level;
    } catch (const std::invalid_argument& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

std::optional<Level1Data> ParseLevel1Data(std::string_view text, std::string* error)
{
    try {
        // FromPuzzleData handles its own errors, so the catch below serves the parser's.
        return FromPuzzleData(Schema::Data::ParsePuzzleData(text), error);
    } catch (const std::invalid_argument& e) {
        if (error != nullptr) *error = e.what();
        return std::nullopt;
    }
}

const Level1Data& DefaultLevel1Data()
{
    // Converted once, on the first call. If that throws, nothing is stored and the next call tries
    // again.
    static const Level1Data data = [] {
        std::string error;
        auto level = FromPuzzleData(Schema::Data::DefaultPuzzleData(), &error);
        if (!level) throw std::runtime_error("content/level1/puzzles.json: " + error);
        return *level;
    }();
    return data;
}

} // namespace Brindlecove::Content::Level1
