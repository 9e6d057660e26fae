// SPDX-License-Identifier: MIT
#include "game/level1/magnet_kit/shaking_object.hpp"

#include "engine/effects/effect_sequence.hpp"

namespace Brindlecove::Level1::Magnet {

// Keeps an effect repeating by polling: Shake records the wish and starts or stops the sequence at
// once, and Update replays it whenever it has ended while the wish stands.
void ShakingObject::Shake(bool shake)
{
    _on = shake;
    if (_shake == nullptr) return;
    if (shake && !_shake->IsPlaying()) {
        _shake->Play();
    } else if (!shake && _shake->IsPlaying()) {
        _shake->Stop();
    }
}

bool ShakingObject::IsShaking() const noexcept { return _shake != nullptr && _shake->IsPlaying(); }

void ShakingObject::Update(float)
{
    if (_on && _shake != nullptr && !_shake->IsPlaying()) _shake->Play();
}

} // namespace Brindlecove::Level1::Magnet
