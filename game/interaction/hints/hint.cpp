// SPDX-License-Identifier: MIT
#include "game/interaction/hints/hint.hpp"

#include "engine/core/game_object.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/flow/player/player.hpp"

namespace Brindlecove::UI {

void Hint::Awake()
{
    // Sets the text for the current detective at once; the subscription then handles later
    // changes.
    UpdateLabel();
    if (auto* player = Player::Instance())
        _detectiveChange = player->OnDetectiveChange.Subscribe([this] { UpdateLabel(); });
}

void Hint::Show() { GetGameObject().SetActive(true); }
void Hint::Hide() { GetGameObject().SetActive(false); }

void Hint::UpdateLabel()
{
    if (label == nullptr) return;
    // Checked before the player, so a hint left out of the panel is blanked even when no player
    // exists.
    if (!visible) {
        label->SetText("");
        return;
    }
    const auto* player = Player::Instance();
    // Without a player the label keeps the text it has.
    if (player == nullptr) return;
    // Every detective other than OldDog reads hintAlly.
    label->SetText(player->detective == Detective::OldDog ? hintOldDog : hintAlly);
}

} // namespace Brindlecove::UI
