// SPDX-License-Identifier: MIT
// The brick board in the level's test-driver query.
#include "game/level1/sliders/manager.hpp"

#include "game/level1/sliders/brick.hpp"
#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::Sliders {

// Writes the board into the query: positions and wiggles as the bricks show them, then the
// manager's own solved and note flags, then the room's solved flag for comparison.
void Manager::AddQueryFields(TestDriver::Json& level) const
{
    auto bricks = TestDriver::Json::array();
    int wiggles = 0;
    for (const auto& handle : _bricks) {
        // A slot without a brick is skipped, so later bricks move up in the array.
        if (const Brick* brick = handle.Get()) {
            bricks.push_back({brick->Row(), brick->Column()});
            wiggles += brick->Wiggles();
        }
    }
    level["sliderBricks"] = std::move(bricks);
    level["sliderWiggles"] = wiggles;
    level["sliderSolved"] = Solved();
    level["sliderNoteTaken"] = NoteTaken();
    if (const Schema::GameState* state = Network::NetworkManager::State())
        level["sliderRoomSolved"] = state->level1().slider().grid().solved();
}

} // namespace Brindlecove::Level1::Sliders
