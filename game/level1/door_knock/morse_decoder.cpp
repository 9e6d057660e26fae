// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/morse_decoder.hpp"

#include <cmath>
#include <stdexcept>
#include <string>

namespace Brindlecove::Level1::DoorKnock {

// Maps a Morse symbol to its sound and its duration in seconds, and converts seconds to whole
// milliseconds. Init must run before DecodeSymbol, which returns pointers to the decoder's own
// copies of the clips, valid only while the decoder lives.
int ToMilliseconds(float seconds) noexcept
{
    // Halves go to the even neighbour: 0.0625 s is 62.5 ms and gives 62, while 0.1875 s is 187.5
    // ms and gives 188.
    const float ms = seconds * 1000.0f;
    // nearbyint rounds in the current mode, which the program never leaves
    // from its default, round-half-to-even.
    return static_cast<int>(std::nearbyintf(ms));
}

void MorseDecoder::Init(const SoundClip& dotClip, const SoundClip& lineClip,
                        const std::map<MorseCode, float>& dictionary)
{
    _dotClip = dotClip;
    _lineClip = lineClip;
    _morseDelayDictionary = dictionary;
}

std::pair<const SoundClip*, float> MorseDecoder::DecodeSymbol(MorseCode symbol) const
{
    switch (symbol) {
    case MorseCode::Dot:
        return {&_dotClip, _dotClip.length};
    case MorseCode::Line:
        return {&_lineClip, _lineClip.length};
    case MorseCode::SymbolSpace:
    case MorseCode::LetterSpace:
    case MorseCode::WordSpace: {
        const auto found = _morseDelayDictionary.find(symbol);
        if (found == _morseDelayDictionary.end())
            throw std::out_of_range("door knock settings: morseDelaysDict has no delay for " +
                                    std::string(ToName(symbol)) + "; add all three space symbols");
        return {_noClip, found->second};
    }
    }
    // Reached only by a value outside the enum, such as a cast integer.
    return {_noClip, 0.0f};
}

} // namespace Brindlecove::Level1::DoorKnock
