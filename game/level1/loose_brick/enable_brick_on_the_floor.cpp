// SPDX-License-Identifier: MIT
#include "game/level1/loose_brick/enable_brick_on_the_floor.hpp"

#include "engine/core/game_object.hpp"
#include "game/level1/loose_brick/pull_note_out_controller.hpp"

namespace Brindlecove::Level1::LooseBrick {

// Swaps two scene objects when the controller reports the brick pulled: enabling subscribes, and
// the event then runs Swap, which skips an object that is not set.
void EnableBrickOnTheFloor::OnEnable()
{
    // Without a controller the flag stays false, so a later enable tries again.
    if (_subscribed || _pullNoteOutController == nullptr) return;
    _subscribed = true;
    _pulled = _pullNoteOutController->OnBrickPulled.Subscribe([this] { Swap(); });
}

void EnableBrickOnTheFloor::Swap()
{
    if (_brickInTheWall != nullptr) _brickInTheWall->SetActive(false);
    if (_brickOnTheFloor != nullptr) _brickOnTheFloor->SetActive(true);
}

} // namespace Brindlecove::Level1::LooseBrick
