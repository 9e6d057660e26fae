// SPDX-License-Identifier: MIT
// The UV light in the level's test-driver query.
#include "game/level1/uv_light/manager.hpp"

#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::UVLight {

void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["uvLightOn"] = LightOn();
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& light = state->level1().uvLight();
        level["uvHolding"] = {light.holding1(), light.holding2()};
        level["uvSolved"] = light.solved();
    }
}

} // namespace Brindlecove::Level1::UVLight
