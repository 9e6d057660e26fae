// SPDX-License-Identifier: MIT
#include "game/flow/player/player.hpp"

#include "engine/core/game_object.hpp"
#include "game/network/net_log.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove {

Player::Player() = default;
Player::~Player() = default;

void Player::OnInstanceAwake()
{
    GetGameObject().KeepAlive();
    Network::NetworkManager::SetReturnToMainMenu([] {
        if (Player* player = localPlayer())
            player->ReturnToMainMenu();
    });
}

void Player::OnInstanceDestroy() { Network::NetworkManager::SetReturnToMainMenu({}); }

void Player::MoveToLevel(LoadableLevel level)
{
    NetLog::Info("Moving to level", {{"level", std::string(ToName(level))}});
    _requestedLevels.push_back(level);
    OnMoveToLevel.Invoke(level);
}

void Player::ReturnToMainMenu()
{
    MoveToLevel(LoadableLevel::MainMenu);
    auto leaving = Network::NetworkManager::Leave();
    (void)leaving;
}

void Player::DetectWhichDetectivePlayerIsControlling()
{
    if (!Network::NetworkManager::IsInRoom())
        return;
    Rooms::Room* room = Network::NetworkManager::Room();
    Network::GameState* state = Network::NetworkManager::State();
    if (room == nullptr || state == nullptr)
        return;
    const Network::Player* entry = state->players().Find(room->SessionId());
    if (entry == nullptr || !entry->character().has_value() || entry->character()->empty())
        return;
    detective = *entry->character() == "OldDog" ? Detective::OldDog : Detective::Ally;
    OnDetectiveChange.Invoke();
}

} // namespace Brindlecove
