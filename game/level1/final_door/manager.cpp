// SPDX-License-Identifier: MIT
#include "game/level1/final_door/manager.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/flow/player/player.hpp"
#include "game/services/logger.hpp"
#include "game/services/sequence_runner.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::FinalDoor {

using Network::NetworkManager;

namespace {

void Play(Effects::EffectSequence* sequence)
{
    if (sequence != nullptr) sequence->Play();
}

void Play(const Core::Handle<Effects::EffectSequence>& sequence) { Play(sequence.Get()); }

bool AllSolved(const Schema::Level1& level)
{
    return level.pipesAndValves().solved() && level.catMouse().solved() && level.magnetMaze().solved();
}

// Runs on the SequenceRunner: the door must open after the cutscene even when
// the level's objects were rebuilt meanwhile, so everything is taken by value.
Core::Sequence OpenDoorSequence(CutsceneHooks cutscenes, Core::Handle<Effects::EffectSequence> faceDoor,
                                Core::Handle<Effects::EffectSequence> openDoor)
{
    const bool playing = cutscenes.ShouldPlay();
    if (playing) {
        // Named waits: g++ 12 destroys a braced temporary inside co_await twice.
        // A frame later: a level that loads with the three puzzles solved has
        // its cutscene loader and state awake by then.
        Core::WaitFrames awake{1};
        co_await std::move(awake);
        if (cutscenes.initCutscene) cutscenes.initCutscene(LoadableLevel::Cutscene3, Music::LevelMusicTitle::None);
        Core::WaitUntil started{[cutscenes] { return cutscenes.AllStarted(); }};
        co_await std::move(started);
    }
    Play(faceDoor);
    if (playing) {
        Core::WaitUntil finished{[cutscenes] { return cutscenes.AllFinished(); }};
        co_await std::move(finished);
    }
    Play(openDoor);
}

} // namespace

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    auto& level = state.level1();
    Keep(level.pipesAndValves().OnSolvedChange([this](bool v, bool) { OnLockChanged(Lock::Water, v); }, true));
    Keep(level.magnetMaze().OnSolvedChange([this](bool v, bool) { OnLockChanged(Lock::Magnet, v); }, true));
    Keep(level.catMouse().OnSolvedChange([this](bool v, bool) { OnLockChanged(Lock::CatMouse, v); }, true));
}

void Manager::OnLockChanged(Lock lock, bool solved)
{
    const auto i = static_cast<std::size_t>(lock);
    // An open lock stays open, and an unlocked door freezes the locks: a flag
    // delivered again on reconnecting neither rings nor lights twice.
    if (solved && !_doorUnlocked && !LockOpen(lock)) {
        Play(_lockSolvedFeedback[i]);
        Play(_lockAudioFeedback);
        // The lights count open locks, not deliveries: never more lights than locks.
        const int open = OpenLocks();
        for (; _lightsOn < open; ++_lightsOn) Play(_doorLights[static_cast<std::size_t>(_lightsOn)]);
        _doorUnlocked = open == kLocks;
    }
    CheckAllOpen();
}

void Manager::CheckAllOpen()
{
    if (_opening || !NetworkManager::IsInRoom()) return;
    const auto* state = NetworkManager::State();
    if (state == nullptr || !AllSolved(state->level1())) return;
    // Three flags already true at connection reach here once each; the door
    // asks for the cutscene and opens once.
    _opening = true;
    Logger::Info("<color=green>[Final door]</color> Door unlocked");
    const bool ally = Player::Instance() != nullptr && Player::Instance()->detective == Detective::Ally;
    SequenceRunner::GetOrCreate().Run(OpenDoorSequence(_cutscenes, _faceDoorFeedback,
                                                       ally ? _openDoorAllyFeedback : _openDoorOldDogFeedback));
}

void Manager::OnClosedDoorClick()
{
    const int open = OpenLocks();
    if (open < kLocks) Play(_clickFeedback[static_cast<std::size_t>(open)]);
}

void Manager::OnDoorLightsClick()
{
    // First the glow, then the line; any open lock changes the line.
    if (_firstLightsClick)
        Play(_glowFeedback);
    else
        Play(OpenLocks() > 0 ? _lightsAfterLockFeedback : _lightsBeforeLockFeedback);
    _firstLightsClick = !_firstLightsClick;
}

bool Manager::LockOpen(Lock lock) const noexcept
{
    const auto* shown = _lockOpen[static_cast<std::size_t>(lock)];
    return shown != nullptr && shown->ActiveSelf();
}

int Manager::OpenLocks() const noexcept
{
    int open = 0;
    for (Lock lock : {Lock::Water, Lock::Magnet, Lock::CatMouse}) open += LockOpen(lock) ? 1 : 0;
    return open;
}

bool Manager::DoorOpen() const noexcept { return _doorway != nullptr && _doorway->ActiveSelf(); }

bool Manager::CanEnter() const noexcept { return DoorOpen() && _doorway->ActiveInHierarchy(); }

} // namespace Brindlecove::Level1::FinalDoor
