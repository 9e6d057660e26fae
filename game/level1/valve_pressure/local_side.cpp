// SPDX-License-Identifier: MIT
#include "game/level1/valve_pressure/local_side.hpp"

#include "game/flow/player/player.hpp"
#include "game/network/network_manager.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::ValvePressure {

// Tells the other valve components which side belongs to this client and whether it is solved,
// reading the player and the room's state afresh on each call.
bool LocalIsA() noexcept
{
    const Player* player = Player::localPlayer();
    return player == nullptr || player->detective == Detective::Ally;
}

bool LocalSolved(const Schema::WaterValve& valve) noexcept { return LocalIsA() ? valve.solvedA() : valve.solvedB(); }

const Schema::WaterValve* CurrentValve() noexcept
{
    // A room whose state is still null also gives nullptr. The pointer leads into the live state,
    // so callers fetch it anew each time.
    if (!Network::NetworkManager::IsInRoom()) return nullptr;
    const Schema::GameState* state = Network::NetworkManager::State();
    return state != nullptr ? &state->level1().waterValve() : nullptr;
}

} // namespace Brindlecove::Level1::ValvePressure
