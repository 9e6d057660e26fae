// SPDX-License-Identifier: MIT
// The water wall in the level's test-driver query.
#include "game/level1/water_network/manager.hpp"

#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::WaterNetwork {

// Adds the water wall's state to the query, taking steps, goal colours and filled pipes from the
// local simulation and the solved flag from the shared state.
void Manager::AddQueryFields(TestDriver::Json& level) const
{
    // Before there is a simulation no key is written, not even pipesSolved.
    if (_water == nullptr) return;
    level["waterSteps"] = _water->Steps();
    auto goals = nlohmann::json::array();
    for (std::size_t g = 0; g < _water->Data().goals.size(); ++g) goals.push_back(std::string(ColorName(_water->GoalColor(g))));
    level["waterGoals"] = goals;
    int filled = 0;
    for (const Pipe& pipe : _water->Pipes()) filled += pipe.IsFilled() ? 1 : 0;
    level["waterFilled"] = filled;
    // Left out while there is no shared state, so readers must allow for its absence.
    if (const Schema::GameState* state = Network::NetworkManager::State())
        level["pipesSolved"] = state->level1().pipesAndValves().solved();
}

} // namespace Brindlecove::Level1::WaterNetwork
