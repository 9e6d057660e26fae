// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "game/interaction/cross_sounds/players_cross_sounds.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove {

// On a view: sets where the other player's noises come from while it is open.
class SoundFilterTrigger final : public Core::Component {
public:
    using Filter = PlayersCrossSounds::PlayersAudioFilter;
    bool _initialFilter = false;
    Filter _filterOnEnable = Filter::Left;
    // Skip leaves the filter as the view had it.
    Filter _filterOnDisable = Filter::Skip;

    static void ChangeFilter(Filter filter);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    Core::Sequence ApplyOnceInRoom();
};

// Scene objects that make a noise the other player should hear call SoundCommand.
class SoundTrigger final : public Core::Component {
public:
    static void SoundCommand();
};

// Plays an effect sequence on every sound of the other player while active.
class ConnectedActionsInvoker final : public Core::Component {
public:
    Core::Handle<Effects::EffectSequence> _player;

    void PlayFeedbacks();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Core::Subscription _subscription;
};

} // namespace Brindlecove
