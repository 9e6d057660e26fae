// SPDX-License-Identifier: MIT
#include "content/level1/scene/cell_texts.hpp"

#include "content/level1/data/level1_data.hpp"

namespace Brindlecove::Content::Level1 {

using Brindlecove::Level1::DoorKnock::MorseCode;

PuzzleHints WalkieTalkieHints(const Level1Data& data)
{
    const std::string ally = std::to_string(data.walkieTalkie.target1);
    const std::string oldDog = std::to_string(data.walkieTalkie.target2);
    PuzzleHints h;
    h.intro = "Both radios show two channels. Yours is the one your buttons move; switch the radio on first.";
    h.ally = {"Your number is not in your cell.",
              "Ask OldDog what is scratched on the wall under his window, beside the bird.",
              "Dial " + ally + " on your channel while OldDog dials " + oldDog + " on his."};
    h.oldDog = {"Your number is not in your cell.",
                "Ask Ally what is written on the wet note in her sink, beside the dog.",
                "Dial " + oldDog + " on your channel while Ally dials " + ally + " on hers."};
    return h;
}

std::string SpokenRhythm(const std::vector<MorseCode>& pattern)
{
    std::string spoken;
    for (MorseCode symbol : pattern) {
        if (symbol != MorseCode::Dot && symbol != MorseCode::Line) continue;
        if (!spoken.empty()) spoken += ", ";
        spoken += symbol == MorseCode::Dot ? "short" : "long";
    }
    return spoken;
}

PuzzleHints DoorKnockHints(const Level1Data& data)
{
    PuzzleHints h;
    h.intro = "Once the radios are tuned, your radio repeats a rhythm while it is switched on. Knock it on your door.";
    const std::string common1 = "Keep the radio on and listen: the rhythm comes again after a pause.";
    const std::string common2 = "Knock at the start of every sound; a long sound leaves a longer gap before the next knock.";
    h.ally = {common1, common2, "Your rhythm: " + SpokenRhythm(data.allyKnock.signalPattern) + "."};
    h.oldDog = {common1, common2, "Your rhythm: " + SpokenRhythm(data.oldDogKnock.signalPattern) + "."};
    return h;
}

} // namespace Brindlecove::Content::Level1
