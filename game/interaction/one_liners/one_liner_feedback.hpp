// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/effects/effect.hpp"
#include "game/interaction/one_liners/one_liner_keys.hpp"

namespace Brindlecove::OneLiners {

// An effect-sequence entry that makes the local detective say a line. The
// sequence does not wait for it (its duration is 0); the bubble stays 2 s
// longer than the clip.
class OneLinerFeedback final : public Effects::Effect {
public:
    static constexpr int TimeoutDelay = 2000;

    OneLinerKeys speechToPlayKey = OneLinerKeys::OL_A_LOCKED_1;
    bool randomSpeech = false;
    std::vector<OneLinerKeys> randomSpeechKeys;
    bool overrideAlly = false;
    OneLinerKeys speechToPlayKeyAlly = OneLinerKeys::OL_A_LOCKED_1;
    bool overrideOldDog = false;
    OneLinerKeys speechToPlayKeyOldDog = OneLinerKeys::OL_O_LOCKED_1;
    bool ignoreIfAlreadyPlaying = false;

    // The key this entry would say now.
    [[nodiscard]] OneLinerKeys ChooseKey() const;
    void Begin(const Effects::EffectPlayContext& context) override;
};

} // namespace Brindlecove::OneLiners
