// SPDX-License-Identifier: MIT
// The door in the level's test-driver query.
#include "game/level1/door_knock/manager.hpp"

#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::DoorKnock {

void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["doorOpen"] = DoorOpen();
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& door = state->level1().doorKnock();
        level["solved1"] = door.solved1();
        level["solved2"] = door.solved2();
    }
}

} // namespace Brindlecove::Level1::DoorKnock
