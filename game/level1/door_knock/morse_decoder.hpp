// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <utility>

#include "engine/core/component.hpp"
#include "game/level1/door_knock/settings_so.hpp"

namespace Brindlecove::Level1::DoorKnock {

class MorseDecoder final : public Core::Component {
public:
    void Init(const SoundClip& dotClip, const SoundClip& lineClip, const std::map<MorseCode, float>& dictionary);

    // Dot and line: (their sound, its length); the three spaces: (no sound,
    // their delay); anything else (no sound, 0). A space missing from the
    // delay map throws std::out_of_range.
    [[nodiscard]] std::pair<const SoundClip*, float> DecodeSymbol(MorseCode symbol) const;

private:
    SoundClip _dotClip;
    SoundClip _lineClip;
    std::map<MorseCode, float> _morseDelayDictionary;
    // Stays empty: the spaces make no sound.
    const SoundClip* _noClip = nullptr;
};

// Whole milliseconds of a duration: times 1000 in 32-bit float, rounded half to even.
[[nodiscard]] int ToMilliseconds(float seconds) noexcept;

} // namespace Brindlecove::Level1::DoorKnock
