// SPDX-License-Identifier: MIT
#include "game/flow/views/detective_variants.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/flow/player/player.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove {

// Switches an object's visibility, its sprite or a sequence's sound clip to suit the local
// player's detective. The shared Start subscribes to the player's change event and, where
// AppliesAtStart allows, applies the current detective at once; the subclasses supply Apply.
// Without a local player it logs and returns unsubscribed, so that variant does not follow later
// changes.
void DetectiveVariant::Start()
{
    Player* player = Player::localPlayer();
    if (player == nullptr) {
        Logger::Error(MissingPlayerMessage());
        return;
    }
    _change = player->OnDetectiveChange.Subscribe([this] {
        // The event carries no value, so the detective is read from the player.
        if (const Player* local = Player::localPlayer())
            Apply(local->detective);
    });
    if (AppliesAtStart())
        Apply(player->detective);
}

// Hiding the object does not end the subscription, which lasts until OnDestroy, so a later change
// can show it again.
void VisibleForDetective::Apply(Detective detective) { GetGameObject().SetActive(detective == visibleFor); }

void SpriteForDetective::Apply(Detective detective)
{
    if (auto* sprite = GetComponent<Render::SpriteRenderer>())
        sprite->SetSprite(detective == Detective::Ally ? spriteForAlly : spriteForOldDog);
}

bool AudioClipDetectiveSwitch::AppliesAtStart() const { return Network::NetworkManager::IsInRoom(); }

void AudioClipDetectiveSwitch::Apply(Detective detective)
{
    Effects::EffectSequence* sequence = _feedbacksPlayer.Get();
    if (sequence == nullptr)
        return;
    if (auto* sound = sequence->Find<Effects::SoundEffect>())
        sound->SetClip(detective == Detective::Ally ? _allyClip : _oldDogClip);
}

} // namespace Brindlecove
