// SPDX-License-Identifier: MIT
#include "game/level1/magnet_crane/magnetic_obstacle.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/physics/collider2d.hpp"
#include "game/network/send.hpp"
#include "schema/messages/game_messages.hpp"

namespace Brindlecove::Level1::Magnet {

// The flag is set before anything else, so a second contact cannot send the count again. The
// feedback takes the can's position before the object is switched off.
void Can::OnTriggerEnter2D(Physics::Collider2D& other)
{
    if (_recycled || !other.CompareTag(RecycleTag)) return;
    _recycled = true;
    Network::Send(Schema::Messages::IncrementRecycledCans{});
    if (_recycledFeedback != nullptr) _recycledFeedback->PlayAt(GetTransform().Position());
    GetGameObject().SetActive(false);
}

} // namespace Brindlecove::Level1::Magnet
