// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/test_knocker.hpp"

#include <algorithm>

#include "engine/core/handle.hpp"
#include "game/level1/door_knock/door_knock_pattern.hpp"
#include "game/services/sequence_runner.hpp"

namespace Brindlecove::Level1::DoorKnock {

namespace {
// Replays a list of knock times on the door. The coroutine owns its copy of the times and holds
// the door by handle, so it doesn't depend on the component that started it.
Core::Sequence KnockAt(Core::Handle<DoorKnockPattern> pattern, std::vector<int> times)
{
    std::sort(times.begin(), times.end());
    int elapsed = 0;
    for (int at : times) {
        // Each wait is the difference to the previous knock, hence the sorting. Times 0, 300, 300
        // knock at once, wait 0.3 s, then knock twice.
        if (at > elapsed) co_await Core::WaitSeconds{(at - elapsed) / 1000.0};
        elapsed = std::max(elapsed, at);
        // The door may be gone with its scene meanwhile.
        if (auto* door = pattern.Get()) door->KnockDoor();
    }
}
} // namespace

void TestKnocker::Invoke()
{
    const auto& list = _correctKnocksList ? correctKnocks : wrongKnocks;
    if (_doorKnockPattern == nullptr || _choosenPatternIndex < 0 ||
        _choosenPatternIndex >= static_cast<int>(list.size()))
        return;
    SequenceRunner::GetOrCreate().Run(KnockAt(_doorKnockPattern, list[_choosenPatternIndex].values));
}

} // namespace Brindlecove::Level1::DoorKnock
