// SPDX-License-Identifier: MIT
// The water valve in the level's test-driver query.
#include "game/level1/valve_pressure/manager.hpp"

#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::ValvePressure {

// Reports the valve to the query: the manager's own solved state always, the room's pressures and
// solved flags as pairs in the order A, B only while there is a room state.
void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["valveSolved"] = Solved();
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        const auto& valve = state->level1().waterValve();
        level["valvePressures"] = {valve.pressureA(), valve.pressureB()};
        level["valveSolvedSides"] = {valve.solvedA(), valve.solvedB()};
    }
}

} // namespace Brindlecove::Level1::ValvePressure
