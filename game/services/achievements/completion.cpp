// SPDX-License-Identifier: MIT
#include "game/services/achievements/completion.hpp"

#include <string>

#include "engine/core/preferences.hpp"
#include "game/flow/player/player.hpp"
#include "game/services/achievements/mobile_game_services.hpp"
#include "game/services/sequence_runner.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove {
namespace {

// Awards the achievements for finishing the game and for recycling enough cans. Start hands
// AwardAfterDelay to the sequence runner, and after the wait AwardGameCompleted reads the local
// player as it is then; without one, nothing is awarded or stored. CansAchievement instead reacts
// to changes of the crane's counter.
Core::Sequence AwardAfterDelay(double seconds)
{
    co_await Core::WaitSeconds{seconds};
    AwardGameCompleted();
}

} // namespace

void AwardGameCompleted()
{
    const Player* player = Player::localPlayer();
    if (player == nullptr)
        return;
    const bool isAlly = player->detective == Detective::Ally;
    const std::string own(isAlly ? "Ally" : "OldDog");
    const std::string other(isAlly ? "OldDog" : "Ally");
    Achievements::UnlockAchievement(isAlly ? AchievementKey::COMPLETE_ALLY : AchievementKey::COMPLETE_OLD_DOG);
    Core::Preferences& preferences = Core::Preferences::Device();
    preferences.SetString(own, std::string(CompletionMarkerValue));
    // Finishing as Ally first and as OldDog later unlocks this on the second finish, when the
    // "Ally" key is found.
    if (preferences.HasKey(other))
        Achievements::UnlockAchievement(AchievementKey::COMPLETE_BOTH);
}

void GameCompletedAchievementTrigger::Start() { SequenceRunner::GetOrCreate().Run(AwardAfterDelay(DelaySeconds)); }

namespace Level1::Magnet {

void CansAchievement::OnEnableOrConnect(Schema::GameState& state)
{
    Keep(state.level1().magnetCrane().OnRecycledCansChange(
        [this](const std::int8_t& current, const std::int8_t&) { OnRecycledCans(current); }, true));
}

void CansAchievement::OnRecycledCans(std::int8_t cans)
{
    // At or above, not equal, so a jump from 2 to 4 still unlocks it.
    if (cans >= RequiredCans)
        Achievements::UnlockAchievement(AchievementKey::RECYCLING);
}

} // namespace Level1::Magnet

} // namespace Brindlecove
