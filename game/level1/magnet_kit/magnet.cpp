// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/magnet.hpp"

#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::Level1::Magnet {

// Stores the new state before playing its effect, so Activated() already gives the new value by
// then; a missing effect is skipped.
void Magnet::ChangeActive(bool active)
{
    if (active == _activated) return;
    _activated = active;
    if (Effects::EffectSequence* feedback = active ? _activateMagnetFeedback : _deactivateMagnetFeedback)
        feedback->Play();
}

} // namespace Brindlecove::Level1::Magnet
