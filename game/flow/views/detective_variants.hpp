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

// Base of the per-detective variants: each applies itself when it starts and
// on every detective change, until it is destroyed.
class DetectiveVariant : public Core::Component {
protected:
    void Start() override;
    void OnDestroy() override { _change.Unsubscribe(); }
    virtual void Apply(Detective detective) = 0;
    // Logged when there is no local player to follow.
    [[nodiscard]] virtual const char* MissingPlayerMessage() const = 0;
    // Whether the start applies at once (or waits for the first detection).
    [[nodiscard]] virtual bool AppliesAtStart() const { return true; }

private:
    Core::Subscription _change;
};

// Its object is active exactly for one detective.
class VisibleForDetective final : public DetectiveVariant {
public:
    Detective visibleFor = Detective::OldDog;

protected:
    void Apply(Detective detective) override;
    [[nodiscard]] const char* MissingPlayerMessage() const override
    {
        return "Local player not found, skipping visibility handler";
    }
};

// Gives the sprite renderer of its object each detective's sprite (image keys).
class SpriteForDetective final : public DetectiveVariant {
public:
    std::string spriteForAlly;
    std::string spriteForOldDog;

protected:
    void Apply(Detective detective) override;
    [[nodiscard]] const char* MissingPlayerMessage() const override
    {
        return "Local player not found, skipping sprite for detective handler";
    }
};

// Gives the first sound entry of an effect sequence each detective's clip;
// at start only in a game room (before that the detective is not known yet).
class AudioClipDetectiveSwitch final : public DetectiveVariant {
public:
    Core::Handle<Effects::EffectSequence> _feedbacksPlayer;
    std::string _allyClip;
    std::string _oldDogClip;

protected:
    void Apply(Detective detective) override;
    [[nodiscard]] const char* MissingPlayerMessage() const override
    {
        return "Local player not found, skipping audio clip for detective handler";
    }
    [[nodiscard]] bool AppliesAtStart() const override;
};

} // namespace Brindlecove
