// SPDX-License-Identifier: MIT
#include "game/interaction/one_liners/one_liner_feedback.hpp"

#include <random>

#include "game/flow/player/player.hpp"
#include "game/interaction/one_liners/one_liner.hpp"

namespace Brindlecove::OneLiners {

namespace {
// Picks a one-liner key and hands it to OneLiner::Say when the effect begins. Begin asks
// ChooseKey, which tries the random list first, then the override for the local player's
// detective, then the plain key. The generator is a function-local static, seeded once on first
// use and shared by all entries.
std::mt19937& Random()
{
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}
} // namespace

OneLinerKeys OneLinerFeedback::ChooseKey() const
{
    if (randomSpeech && !randomSpeechKeys.empty()) {
        // Both bounds are inclusive, hence size() - 1; the empty check above keeps that from
        // wrapping around.
        std::uniform_int_distribution<std::size_t> pick(0, randomSpeechKeys.size() - 1);
        return randomSpeechKeys[pick(Random())];
    }
    const Player* player = Player::localPlayer();
    // Without a local player the detective counts as OldDog, so overrideOldDog still applies.
    const Detective detective = player != nullptr ? player->detective : Detective::OldDog;
    if (overrideAlly && detective == Detective::Ally)
        return speechToPlayKeyAlly;
    if (overrideOldDog && detective == Detective::OldDog)
        return speechToPlayKeyOldDog;
    return speechToPlayKey;
}

void OneLinerFeedback::Begin(const Effects::EffectPlayContext&)
{
    auto saying = OneLiner::Say(ChooseKey(), TimeoutDelay, ignoreIfAlreadyPlaying);
    (void)saying;
}

} // namespace Brindlecove::OneLiners
