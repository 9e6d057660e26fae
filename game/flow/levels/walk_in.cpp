// SPDX-License-Identifier: MIT
#include "game/flow/levels/walk_in.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/flow/views/camera_effects.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/sequence_runner.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::LevelView {

// Turns a click into a camera zoom followed by a level change, run as a sequence on the shared
// runner. Subclasses decide through CanWalkIn whether the click counts.
void WalkInAndLoadNextLevel::OnPointerClick(const Input::PointerEventData&) { WalkIn(); }

void WalkInAndLoadNextLevel::WalkIn()
{
    if (!CanWalkIn())
        return;
    const Core::GameObject* target = _cameraTarget.Get();
    // Worked out before the sequence starts: Walk is static and gets plain values, so it never
    // reaches back into this object.
    const Core::Vec2 point = target != nullptr ? target->GetTransform().Position() : GetTransform().Position();
    SequenceRunner::GetOrCreate().Run(Walk(_levelToLoad, point));
}

Core::Sequence WalkInAndLoadNextLevel::Walk(LoadableLevel level, Core::Vec2 target)
{
    // Without an effects manager the level change follows at once.
    if (CameraEffects::Manager* manager = CameraEffects::Manager::Instance())
        co_await manager->PlayEffectAndWait(CameraEffects::Manager::FadeTypes::EnterRoomFinal, target);
    // Looked up only after the wait, since the player may have gone during the effect.
    if (Player* player = Player::localPlayer())
        player->MoveToLevel(level);
}

} // namespace Brindlecove::LevelView

namespace Brindlecove::Level1::FinalRoom {

bool WalkInAndLoadLevel1Outro::CanWalkIn() const
{
    const Schema::GameState* state = Network::NetworkManager::State();
    return state != nullptr && state->level1().uvLight().solved();
}

} // namespace Brindlecove::Level1::FinalRoom
