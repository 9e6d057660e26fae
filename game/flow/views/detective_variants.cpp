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

void VisibleForDetective::Start()
{
    Player* player = Player::localPlayer();
    if (player == nullptr) {
        Logger::Error("Local player not found, skipping visibility handler");
        return;
    }
    _change = player->OnDetectiveChange.Subscribe([this] { Apply(); });
    Apply();
}

void VisibleForDetective::Apply()
{
    if (const Player* player = Player::localPlayer())
        GetGameObject().SetActive(player->detective == visibleFor);
}

void SpriteForDetective::Start()
{
    Player* player = Player::localPlayer();
    if (player == nullptr) {
        Logger::Error("Local player not found, skipping sprite for detective handler");
        return;
    }
    _change = player->OnDetectiveChange.Subscribe([this] { Apply(); });
    Apply();
}

void SpriteForDetective::Apply()
{
    const Player* player = Player::localPlayer();
    auto* sprite = GetComponent<Render::SpriteRenderer>();
    if (player == nullptr || sprite == nullptr)
        return;
    sprite->SetSprite(player->detective == Detective::Ally ? spriteForAlly : spriteForOldDog);
}

void AudioClipDetectiveSwitch::Start()
{
    Player* player = Player::localPlayer();
    if (player == nullptr) {
        Logger::Error("Local player not found, skipping audio clip for detective handler");
        return;
    }
    _change = player->OnDetectiveChange.Subscribe([this] { Apply(); });
    if (Network::NetworkManager::IsInRoom())
        Apply();
}

void AudioClipDetectiveSwitch::Apply()
{
    const Player* player = Player::localPlayer();
    Effects::EffectSequence* sequence = _feedbacksPlayer.Get();
    if (player == nullptr || sequence == nullptr)
        return;
    if (auto* sound = sequence->Find<Effects::SoundEffect>())
        sound->SetClip(player->detective == Detective::Ally ? _allyClip : _oldDogClip);
}

} // namespace Brindlecove
