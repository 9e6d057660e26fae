// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/ball.hpp"

namespace Brindlecove::Level1::Magnet {

void Ball::OnFinished()
{
    if (_finished) return;
    _finished = true;
    // A callback may add to the list (or deactivate this ball): run a copy.
    const auto callbacks = _onFinished;
    for (const auto& callback : callbacks)
        if (callback) callback();
}

} // namespace Brindlecove::Level1::Magnet
