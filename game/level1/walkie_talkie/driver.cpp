// SPDX-License-Identifier: MIT
// The radio in the level's test-driver query.
#include "game/level1/walkie_talkie/manager.hpp"

#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::WalkieTalkie {

// Reports this radio's own power and solved flags beside the channel numbers, which are read
// straight from the room's state; without a state no "numbers" key is added.
void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["powerOn"] = PowerOn();
    level["radioSolved"] = Solved();
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& radios = state->level1().walkieTalkie();
        level["numbers"] = {radios.number1(), radios.number2()};
    }
}

} // namespace Brindlecove::Level1::WalkieTalkie
