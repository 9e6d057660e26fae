// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/driver.hpp"

#include "engine/testdriver/scene_lookup.hpp"
#include "game/level1/door_knock/manager.hpp"
#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::DoorKnock {

void AddLevelFields(const Core::Scene& scene, std::string_view managerPath, TestDriver::Json& level)
{
    if (const auto* door = TestDriver::ComponentInScene<Manager>(scene, managerPath))
        level["doorOpen"] = door->DoorOpen();
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& door = state->level1().doorKnock();
        level["solved1"] = door.solved1();
        level["solved2"] = door.solved2();
    }
}

} // namespace Brindlecove::Level1::DoorKnock
