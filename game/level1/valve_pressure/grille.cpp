// SPDX-License-Identifier: MIT
#include "game/level1/valve_pressure/grille.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/level1/valve_pressure/local_side.hpp"

namespace Brindlecove::Level1::ValvePressure {

// Polls the valve each frame and, once the local side is solved and no hold applies, hides the
// bars and plays the lift feedback a single time.
void Grille::Update(float)
{
    if (_lifted) return;
    const Schema::WaterValve* valve = CurrentValve();
    if (valve == nullptr || !LocalSolved(*valve) || (_holdWhile && _holdWhile())) return;
    // Set on the first pass, so later frames return at the top and the feedback is not restarted.
    _lifted = true;
    if (_bars != nullptr) _bars->SetActive(false);
    if (_liftFeedback != nullptr) _liftFeedback->Play();
}

} // namespace Brindlecove::Level1::ValvePressure
