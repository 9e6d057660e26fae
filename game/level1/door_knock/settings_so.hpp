// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Level1::DoorKnock {

enum class MorseCode : int { Dot = 0, Line = 1, SymbolSpace = 2, LetterSpace = 3, WordSpace = 4 };

[[nodiscard]] std::optional<MorseCode> ParseMorseCode(std::string_view name) noexcept;
[[nodiscard]] std::string_view ToName(MorseCode code) noexcept;

// A sound by clip name with its length; the length of the dot and the line
// sounds is the duration of a dot and of a line.
struct SoundClip {
    std::string name;
    float length = 0.0f;
};

// One detective's rhythm: what the radio plays and what the door checks.
struct SettingsSO {
    // No random rhythm generator exists; with this set neither the emitter
    // nor the check gets a pattern.
    bool isRandomized = false;
    std::vector<MorseCode> signalPattern;
    float emitterSignalsDelay = 0.0f;
    // Knock tolerance in milliseconds, per difficulty index (the last entry
    // holds for every later index).
    std::vector<float> progressiveDifficulty;
    SoundClip dotClip;
    SoundClip lineClip;
    // Durations of SymbolSpace, LetterSpace and WordSpace; all three are needed.
    std::map<MorseCode, float> morseDelaysDict;

    [[nodiscard]] float GetDifficultyOffset(int index) const noexcept;
    // The rhythm the emitter and the check use: empty when randomized.
    [[nodiscard]] std::vector<MorseCode> Pattern() const;
};

} // namespace Brindlecove::Level1::DoorKnock
