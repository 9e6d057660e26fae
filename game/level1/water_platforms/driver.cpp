// SPDX-License-Identifier: MIT
// The water platforms in the level's test-driver query.
#include "game/level1/water_platforms/manager.hpp"

#include "game/level1/water_platforms/particles_pool.hpp"
#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::Water::Physics {

// Adds the pour, the solved flag and the drop counts to the level's query. Without a pool the
// in-flight count is 0; without a room state the "platforms" key is left out. Positions come from
// the room's state, not from the scene's own platforms.
void Manager::AddQueryFields(TestDriver::Json& level) const
{
    level["platformsPouring"] = Pouring();
    level["platformsSolved"] = Solved();
    level["platformsFinished"] = FinishedParticles();
    level["platformsInFlight"] = _particlesPool != nullptr ? _particlesPool->InFlight() : 0;
    if (const Schema::GameState* state = Network::NetworkManager::State()) {
        auto platforms = TestDriver::Json::object();
        for (auto [key, entry] : state->level1().waterPhysics().platforms())
            platforms[key] = {entry.positionX(), entry.positionY(), entry.rotation()};
        level["platforms"] = platforms;
    }
}

} // namespace Brindlecove::Level1::Water::Physics
