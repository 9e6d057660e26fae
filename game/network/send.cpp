// SPDX-License-Identifier: MIT
#include "game/network/send.hpp"

#include "game/flow/player/player.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"

namespace Brindlecove::Network::Detail {

// Implements the non-template half of Send, which keeps NetworkManager and Player out of the
// header.
bool InRoom() { return NetworkManager::IsInRoom(); }

bool LocalIsAlly()
{
    const Player* player = Player::localPlayer();
    return player != nullptr && player->detective == Detective::Ally;
}

void SendPayload(std::string_view name, const Rooms::Payload& payload)
{
    if (!NetworkManager::IsInRoom())
        return;
    // The pointer is checked separately from IsInRoom; a null room drops the payload silently.
    if (Rooms::Room* room = NetworkManager::Room())
        room->Send(name, payload);
}

} // namespace Brindlecove::Network::Detail
