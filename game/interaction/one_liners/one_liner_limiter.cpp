// SPDX-License-Identifier: MIT
#include "game/interaction/one_liners/one_liner_limiter.hpp"

namespace Brindlecove::OneLiners {

// Drops the first _timesIgnored requests, then fires _playEvent until _maxTimesPlayed is reached:
// with 2 and 1, only the third call plays.
void OneLinerLimiter::Play()
{
    if (_timesPlayedCounter >= _maxTimesPlayed)
        return;
    if (_timesIgnoredCounter < _timesIgnored) {
        ++_timesIgnoredCounter;
        return;
    }
    // Counted before the event fires, so a listener that calls Play again already meets the new
    // total.
    ++_timesPlayedCounter;
    _playEvent.Invoke();
}

void OneLinerLimiter::OnDisable()
{
    if (!_resetOnDisable)
        return;
    _timesPlayedCounter = 0;
    _timesIgnoredCounter = 0;
}

} // namespace Brindlecove::OneLiners
