// SPDX-License-Identifier: MIT
#include "game/interaction/cross_sounds/sound_triggers.hpp"

#include "engine/effects/effect_sequence.hpp"
#include "game/network/command.hpp"
#include "game/network/network_manager.hpp"

namespace Brindlecove {

// Does nothing while no PlayersCrossSounds instance exists; the request is not kept for later.
void SoundFilterTrigger::ChangeFilter(Filter filter)
{
    if (PlayersCrossSounds* sounds = PlayersCrossSounds::Instance())
        sounds->ChangeFilter(filter);
}

void SoundFilterTrigger::OnEnable() { ChangeFilter(_filterOnEnable); }

void SoundFilterTrigger::OnDisable()
{
    // Skip has no settings, so passing it on would only log an error.
    if (_filterOnDisable != Filter::Skip)
        ChangeFilter(_filterOnDisable);
}

void SoundFilterTrigger::Start()
{
    if (_initialFilter)
        StartSequence(ApplyOnceInRoom());
}

// Looks once per frame until the room is joined, then applies _filterOnEnable again, after
// OnEnable has already tried it. If already in a room it does not wait at all.
Core::Sequence SoundFilterTrigger::ApplyOnceInRoom()
{
    while (!Network::NetworkManager::IsInRoom())
        co_await Core::WaitFrames{1};
    ChangeFilter(_filterOnEnable);
}

// Only sends the command; no sound is played on this side.
void SoundTrigger::SoundCommand() { Network::Command::GameWorldCommands::PlayerMadeSoundCommand(); }

void ConnectedActionsInvoker::PlayFeedbacks()
{
    if (Effects::EffectSequence* sequence = _player.Get())
        sequence->Play();
}

void ConnectedActionsInvoker::OnEnable()
{
    // The instance is looked up only here, so one that appears later is picked up at the next
    // enable.
    if (PlayersCrossSounds* sounds = PlayersCrossSounds::Instance())
        _subscription = sounds->_connectedActions.Subscribe([this] { PlayFeedbacks(); });
}

void ConnectedActionsInvoker::OnDisable() { _subscription.Unsubscribe(); }

} // namespace Brindlecove
