// SPDX-License-Identifier: MIT
#include "game/level1/valve_safe/manager.hpp"

#include <algorithm>

#include "engine/effects/effect_sequence.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::Level1::ValveSafe {

// Queues the dial's moves and compares them with the combination once both have the same length; a
// match sets the unlocked flag, which OpenSafe consults at each press on the door. Start has to
// link the dial first, since its moves reach Record through that link.
void Manager::Start()
{
    if (_rotationKnob != nullptr) _rotationKnob->Initialize(*this);
}

void Manager::Record(const Move& move)
{
    _currentPassword.push_back(move);
    CheckAllMoves();
}

void Manager::CheckAllMoves()
{
    // Two empty lists would compare equal and unlock the safe, so an empty combination ends the
    // check here.
    if (_safeUnlocked || _correctPassword.empty() || _currentPassword.size() != _correctPassword.size()) return;
    // With a combination of three, moves 1 to 3 are compared first and then 2 to 4, as one move is
    // dropped after each comparison.
    if (std::equal(_correctPassword.begin(), _correctPassword.end(), _currentPassword.begin())) {
        Logger::Info("<color=green>[Water safe puzzle]</color> Safe unlocked");
        _safeUnlocked = true;
        if (_safeUnlockFeedback != nullptr) _safeUnlockFeedback->Play();
    } else {
        Logger::Info("<color=green>[Water safe puzzle]</color> Wrong password");
    }
    // A sliding window of the last N moves: the oldest makes room for the next.
    _currentPassword.pop_front();
}

void Manager::OpenSafe()
{
    if (!_safeUnlocked) {
        Logger::Info("<color=green>[Water safe puzzle]</color> Safe closed");
        if (_safeClosedFeedback != nullptr) _safeClosedFeedback->Play();
        return;
    }
    Logger::Info("<color=green>[Water safe puzzle]</color> Safe open");
    if (_safeOpenFeedback != nullptr) _safeOpenFeedback->Play();
    // Read before the flag is set: the open feedback plays at every press, but _opened hears only
    // the first.
    const bool first = !_safeOpened;
    _safeOpened = true;
    if (first && _opened) _opened();
}

} // namespace Brindlecove::Level1::ValveSafe
