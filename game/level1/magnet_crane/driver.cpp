// SPDX-License-Identifier: MIT
// The crane and its desk in the level's test-driver query.
#include "engine/core/game_object.hpp"
#include "engine/physics/rigidbody2d.hpp"
#include "game/level1/magnet_crane/crane_ball.hpp"
#include "game/level1/magnet_crane/crane_controller.hpp"
#include "game/level1/magnet_crane/crane_joystick.hpp"
#include "game/level1/magnet_crane/crane_magnet.hpp"
#include "game/level1/magnet_crane/crane_steering_controller.hpp"
#include "schema/game_state.hpp"

#include <nlohmann/json.hpp>

namespace Brindlecove::Level1::Magnet {

// Keys that depend on an object, such as the hook and the bin, are left out when it is missing,
// while the flags fall back to false and the held count to 0. A reader must allow for absent keys.
void CraneController::AddQueryFields(TestDriver::Json& level) const
{
    auto& crane = level["crane"];
    if (_hookRigidbody != nullptr) {
        const Core::Vec2 p = _hookRigidbody->GetTransform().Position();
        crane["hook"] = {p.x, p.y};
    }
    crane["direction"] = {_moveDirection.x, _moveDirection.y};
    // The held count belongs to CraneMagnet, not to the type of _magnet, hence the cast. Another
    // kind of magnet can still report magnetOn, with held at 0.
    const auto* magnet = dynamic_cast<const CraneMagnet*>(_magnet);
    crane["magnetOn"] = _magnet != nullptr && _magnet->Activated();
    crane["held"] = magnet != nullptr ? magnet->HeldCount() : 0;
    const auto* ball = _ball.Get();
    const auto* craneBall = ball != nullptr ? ball->GetComponent<CraneBall>() : nullptr;
    crane["ballFinished"] = craneBall != nullptr && craneBall->Finished();
    crane["solved"] = _solved;
    // World positions, as the hook's: a player steering by sight aims at these.
    auto& cans = crane["cans"] = TestDriver::Json::array();
    // Recycled cans are deactivated and drop out here, so an index in the array is not a can's
    // number: with the first of four gone, entry 0 is the second can. With none left the array is
    // empty, not absent.
    for (const auto& handle : _cans)
        if (const Core::GameObject* can = handle.Get(); can != nullptr && can->ActiveSelf()) {
            const Core::Vec2 p = can->GetTransform().Position();
            cans.push_back({p.x, p.y});
        }
    if (const Core::GameObject* bin = _recycleZone.Get()) {
        const Core::Vec2 p = bin->GetTransform().Position();
        crane["bin"] = {p.x, p.y};
    }
}

void CraneSteeringController::AddQueryFields(TestDriver::Json& level) const
{
    auto& desk = level["craneDesk"];
    // Without a joystick this is 0, the value of Direction::None.
    desk["direction"] = _joystick != nullptr ? static_cast<int>(_joystick->CurrentDirection()) : 0;
    // This is the room's value, whereas the crane's magnetOn asks the magnet itself, so the two
    // can differ for a while. With no state the key is left out.
    if (const Schema::GameState* state = Network::NetworkManager::State())
        desk["magnetOn"] = state->level1().magnetCrane().activated();
}

} // namespace Brindlecove::Level1::Magnet
