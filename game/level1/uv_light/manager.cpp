// SPDX-License-Identifier: MIT
#include "game/level1/uv_light/manager.hpp"

#include "engine/core/game_object.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::UVLight {

// Reduces the room's flags to one on/off value and applies it to the beam and the hidden marks.
void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    auto& light = state.level1().uvLight();
    const auto sync = [this, &light] { Apply(!light.solved() && (light.holding1() || light.holding2())); };
    Keep(light.OnChange(sync));
    // Applies the flags as they stand now; the subscription above is for later changes.
    sync();
}

void Manager::Apply(bool on)
{
    _lightOn = on;
    if (_volumeObject != nullptr) _volumeObject->SetActive(on);
    for (const auto& hidden : _hiddenObjects)
        if (Core::GameObject* o = hidden.Get()) o->SetActive(on);
}

} // namespace Brindlecove::Level1::UVLight
