// SPDX-License-Identifier: MIT
#include "game/level1/water_network/goal_indicators.hpp"

#include "engine/core/game_object.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::WaterNetwork {

// Mirrors five shared flags onto five lights. Connecting subscribes to changes and syncs once
// without feedback; each later change syncs again with feedback, compared with the flags kept in
// _shown.
void GoalIndicators::OnEnableOrConnect(Schema::GameState& state)
{
    Keep(state.level1().pipesAndValves().OnChange([this] { Sync(true); }));
    Sync(false);
}

void GoalIndicators::Sync(bool feedback)
{
    const Schema::GameState* state = SubscribedState();
    if (state == nullptr) return;
    const auto& p = state->level1().pipesAndValves();
    // Must keep the order of the Light enum, since one index picks flag, light and remembered
    // value.
    const std::array<bool, 5> flags{p.reachedGoalA(), p.reachedGoalB(), p.wrongReachedGoalA(), p.wrongReachedGoalB(), p.solved()};
    bool turnedOn = false;
    for (std::size_t i = 0; i < flags.size(); ++i) {
        // Only a turn from false to true counts, and several in one sync still play the feedback
        // once.
        turnedOn |= flags[i] && !_shown[i];
        _shown[i] = flags[i];
        if (lights[i] != nullptr) lights[i]->SetActive(flags[i]);
    }
    if (feedback && turnedOn && _lightTurnOnFeedback) _lightTurnOnFeedback();
}

} // namespace Brindlecove::Level1::WaterNetwork
