// SPDX-License-Identifier: MIT
#include "game/level1/valve_pressure/safe_water_flow.hpp"

#include <algorithm>

#include "engine/core/game_object.hpp"
#include "game/level1/valve_pressure/local_side.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::ValvePressure {

// Each frame turns one side's water percentage into a fill from 0 to 1 and sets it as the fill
// object's x scale; the side comes from _playerAPipe, not from the local player.
void SafeWaterFlow::Update(float)
{
    const Schema::WaterValve* valve = CurrentValve();
    if (valve == nullptr) return;
    const bool solved = _playerAPipe ? valve->solvedA() : valve->solvedB();
    if (solved) {
        _fillFromEnd = 1.0f;
        if (_waterFlowBackgroundAudioSource != nullptr && !_waterFlowBackgroundAudioSource->ActiveSelf())
            _waterFlowBackgroundAudioSource->SetActive(true);
    } else {
        // A level of 45 gives 0.45. The clamp keeps a value below 0 from mirroring the fill and
        // one above 100 from overrunning the pipe.
        _fillFromEnd = std::clamp((_playerAPipe ? valve->pipeWaterA() : valve->pipeWaterB()) / 100.0f, 0.0f, 1.0f);
    }
    if (_fill != nullptr) {
        auto& t = _fill->GetTransform();
        t.SetLocalScale({_fillFromEnd, t.LocalScale().y});
    }
}

} // namespace Brindlecove::Level1::ValvePressure
