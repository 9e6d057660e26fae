// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "game/flow/player/detective.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove {

// Each acts when it starts and on every detective change, until destroyed.

// Its object is active exactly for one detective.
class VisibleForDetective final : public Core::Component {
public:
    Detective visibleFor = Detective::OldDog;

protected:
    void Start() override;
    void OnDestroy() override { _change.Unsubscribe(); }

private:
    void Apply();
    Core::Subscription _change;
};

// Gives the sprite renderer of its object each detective's sprite (image keys).
class SpriteForDetective final : public Core::Component {
public:
    std::string spriteForAlly;
    std::string spriteForOldDog;

protected:
    void Start() override;
    void OnDestroy() override { _change.Unsubscribe(); }

private:
    void Apply();
    Core::Subscription _change;
};

// Gives the first sound entry of an effect sequence each detective's clip.
class AudioClipDetectiveSwitch final : public Core::Component {
public:
    Core::Handle<Effects::EffectSequence> _feedbacksPlayer;
    std::string _allyClip;
    std::string _oldDogClip;

protected:
    void Start() override;
    void OnDestroy() override { _change.Unsubscribe(); }

private:
    void Apply();
    Core::Subscription _change;
};

} // namespace Brindlecove
