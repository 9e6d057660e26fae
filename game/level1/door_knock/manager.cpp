// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/manager.hpp"

#include "engine/core/handle.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/flow/player/player.hpp"
#include "game/level1/door_knock/door_knock_pattern.hpp"
#include "game/level1/door_knock/morse_decoder.hpp"
#include "game/level1/door_knock/settings_so.hpp"
#include "game/level1/door_knock/signal_emitter.hpp"
#include "game/services/logger.hpp"
#include "game/services/sequence_runner.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove::Level1::DoorKnock {

using Network::NetworkManager;

namespace {

// Runs the two-sided knock puzzle from the room's state. Awake wires up decoder, emitter and
// pattern; the state callbacks then start the rhythm, light the eyes and mark the door open. A
// correct local knock only sends a command, so the door follows solved1 and solved2, not the local
// check. Opening goes in steps: CheckBoth plays the both-eyes effect, OnBothEyesLit starts the
// cutscene and the sequence that plays the door effect, and OnDoorOpened plays the unlock effect.
bool LocalIsAlly()
{
    // Without a player this is false, so callers take the OldDog branch.
    const auto* player = Player::Instance();
    return player != nullptr && player->detective == Detective::Ally;
}

void Play(const Core::Handle<Effects::EffectSequence>& feedback)
{
    if (auto* sequence = feedback.Get()) sequence->Play();
}

// Runs on the SequenceRunner: the door must open after the cutscene even
// when the level's objects were rebuilt meanwhile. Hooks and handles are
// taken by value because the coroutine outlives the manager.
Core::Sequence OpenDoorSequence(CutsceneHooks cutscenes, Core::Handle<Effects::EffectSequence> hideZoom,
                                Core::Handle<Effects::EffectSequence> openDoor)
{
    // With no cutscene to play there is nobody to wait for, so both effects start at once.
    if (!cutscenes.ShouldPlay()) {
        Play(hideZoom);
        Play(openDoor);
        co_return;
    }
    // Named waits: g++ 12 destroys a braced temporary inside co_await twice.
    Core::WaitUntil started{[cutscenes] { return cutscenes.AllStarted(); }};
    co_await std::move(started);
    // The zoom goes once all players have started the cutscene, the door only once all have
    // finished. With empty hooks both conditions hold from the start.
    Play(hideZoom);
    Core::WaitUntil finished{[cutscenes] { return cutscenes.AllFinished(); }};
    co_await std::move(finished);
    Play(openDoor);
}

} // namespace

void Manager::Awake() { InitPuzzle(); }

void Manager::InitPuzzle()
{
    Logger::Info("<color=green>[Door puzzle]</color> Puzzle started");
    if (_settings == nullptr || _morseDecoder == nullptr || _signalEmitter == nullptr || _doorKnockPattern == nullptr) {
        Logger::Error("<color=green>[Door puzzle]</color> Settings, decoder, emitter or pattern missing in the scene");
        return;
    }
    try {
        // The decoder must be ready first, because the pattern's Init decodes the whole rhythm to
        // compute its times. A space without a delay throws there, and the catch below leaves
        // _initialized false.
        _morseDecoder->Init(_settings->dotClip, _settings->lineClip, _settings->morseDelaysDict);
        const auto pattern = _settings->Pattern();
        _signalEmitter->Init(this, pattern, _settings->emitterSignalsDelay);
        _doorKnockPattern->Init(this, pattern, _settings, [this] { OnDoorKnock(); });
        _initialized = true;
    } catch (const std::exception& error) {
        Logger::Exception("<color=green>[Door puzzle]</color> Initialisation failed", error, ExceptionSeverity::Error);
    }
}

void Manager::OnEnable()
{
    // Once the door is open the base OnEnable is skipped, and the flag makes OnDisable skip its
    // counterpart. A door that opens while this is enabled still gets the base OnDisable, as the
    // flag is set only at the next enable.
    if (_doorOpen) {
        _solvedOnStart = true;
        return;
    }
    NetworkBehaviour::OnEnable();
}

void Manager::OnDisable()
{
    if (_solvedOnStart) return;
    NetworkBehaviour::OnDisable();
}

void Manager::OnEnableOrConnect(Schema::GameState& state)
{
    auto& level = state.level1();
    // The door checks come first: a client that connects after both sides
    // were solved opens the door before the start reaction could run.
    Keep(level.doorKnock().OnSolved1Change([this](bool v, bool) { OnSolvedRight(v); }, true));
    Keep(level.doorKnock().OnSolved2Change([this](bool v, bool) { OnSolvedLeft(v); }, true));
    Keep(level.walkieTalkie().OnSolvedChange([this](bool v, bool) { OnWalkieTalkieSolved(v); }, true));
}

void Manager::OnWalkieTalkieSolved(bool solved)
{
    _walkieTalkieSolved = solved;
    // The registration order relies on this guard: if the door was opened by the solved flags
    // first, the radio effect and the rhythm stay off.
    if (!solved || _doorOpen) return;
    if (_walkieTalkieSolvedFeedback != nullptr) _walkieTalkieSolvedFeedback->Play();
    if (_signalEmitter != nullptr) _signalEmitter->SetupSignal();
}

void Manager::OnSolvedRight(bool solved)
{
    if (solved) {
        Logger::Info("<color=green>[Door puzzle]</color> Correct knock pattern!");
        if (_rightEyeLight != nullptr) _rightEyeLight->Play();
        // solved1 is Ally's side, so only Ally's client silences its radio here; OldDog's rhythm
        // goes on until solved2.
        if (LocalIsAlly() && _signalEmitter != nullptr) _signalEmitter->active = false;
    }
    CheckBoth();
}

void Manager::OnSolvedLeft(bool solved)
{
    if (solved) {
        Logger::Info("<color=green>[Door puzzle]</color> Correct knock pattern!");
        if (_leftEyeLight != nullptr) _leftEyeLight->Play();
        if (!LocalIsAlly() && _signalEmitter != nullptr) _signalEmitter->active = false;
    }
    CheckBoth();
}

void Manager::CheckBoth()
{
    // Both flags already true at connection reach here once per flag; the
    // door opens (and asks for the cutscene) once.
    if (_doorOpen || !NetworkManager::IsInRoom()) return;
    // Both flags are read from the state, because the callback's argument tells only about its own
    // side. A callback with false also gets here and stops at the test below.
    const auto* state = NetworkManager::State();
    if (state == nullptr) return;
    const auto& door = state->level1().doorKnock();
    if (!door.solved1() || !door.solved2()) return;
    Logger::Info("<color=green>[Door puzzle]</color> Door opened");
    if (_bothEyesLight != nullptr) _bothEyesLight->Play();
    // Nothing in this class clears the flag again. It marks the decision to open, so it is already
    // true while the cutscene and the door animation are still to come.
    _doorOpen = true;
    if (_signalEmitter != nullptr) _signalEmitter->active = false;
}

void Manager::OnDoorKnock()
{
    // The eye flags are set by the light effects' entry points, not by OnSolvedRight or
    // OnSolvedLeft, so the line stays unspoken until this detective's own eye has lit up.
    const bool lit = LocalIsAlly() ? _allyEyeLit : _oldDogEyeLit;
    if (lit && _knockLine) _knockLine();
}

void Manager::OnBothEyesLit()
{
    // The effects are passed as handles, so the sequence can find out later whether they still
    // exist.
    SequenceRunner::GetOrCreate().Run(OpenDoorSequence(_cutscenes, _hideZoomFeedback, _openDoorFeedback));
    if (_cutscenes.initCutscene) _cutscenes.initCutscene(LoadableLevel::Cutscene2, Music::LevelMusicTitle::MainRoom);
}

void Manager::OnDoorOpened()
{
    if (_doorUnlockedFeedback != nullptr) _doorUnlockedFeedback->Play();
}

} // namespace Brindlecove::Level1::DoorKnock
