// SPDX-License-Identifier: MIT
#include "game/level1/walkie_talkie/driver.hpp"

#include "engine/testdriver/scene_lookup.hpp"
#include "game/level1/walkie_talkie/manager.hpp"
#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::WalkieTalkie {

void AddLevelFields(const Core::Scene& scene, std::string_view managerPath, TestDriver::Json& level)
{
    if (const auto* radio = TestDriver::ComponentInScene<Manager>(scene, managerPath)) {
        level["powerOn"] = radio->PowerOn();
        level["radioSolved"] = radio->Solved();
    }
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& radios = state->level1().walkieTalkie();
        level["numbers"] = {radios.number1(), radios.number2()};
    }
}

} // namespace Brindlecove::Level1::WalkieTalkie
