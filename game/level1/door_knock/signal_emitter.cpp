// SPDX-License-Identifier: MIT
#include "game/level1/door_knock/signal_emitter.hpp"

#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "game/level1/door_knock/manager.hpp"
#include "game/level1/door_knock/morse_decoder.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::Level1::DoorKnock {

// Repeats a rhythm of sounds and pauses in a single coroutine held by _loop. Init must come first;
// after it, SetupSignal, switching the power on and enabling the component all start the loop
// through Restart. Clearing active from outside ends the loop at its next check, not at once.
void SignalEmitter::Init(Manager* manager, std::vector<MorseCode> signalPattern, float signalsDelay)
{
    _manager = manager;
    _signalPattern = std::move(signalPattern);
    _signalsDelay = signalsDelay;
}

void SignalEmitter::SetupSignal()
{
    if (_manager == nullptr) {
        Logger::Warn("SignalEmitter not initialized");
        return;
    }
    active = true;
    Restart(false);
}

void SignalEmitter::WalkieTalkiePowerChanged(bool powerOn)
{
    if (!powerOn) {
        // Switching off leaves active as it is, so that switching on can start the rhythm again.
        if (_loop.IsRunning()) {
            StopSequence(_loop);
            _loop = {};
            if (_playPatternFeedback != nullptr) _playPatternFeedback->Stop();
        }
        return;
    }
    if (active) Restart(true);
}

void SignalEmitter::OnEnable()
{
    if (active && _manager != nullptr && !_loop.IsRunning()) Restart(false);
}

void SignalEmitter::Restart(bool shortFirstDelay)
{
    if (_loop.IsRunning()) StopSequence(_loop);
    _loop = {};
    // While the component is disabled nothing starts, but active stays set and OnEnable picks it
    // up.
    if (IsActiveAndEnabled()) _loop = StartSequence(StartSignal(shortFirstDelay));
}

Core::Sequence SignalEmitter::StartSignal(bool shortFirstDelay)
{
    if (_manager == nullptr || _manager->_morseDecoder == nullptr || _signalPattern.empty()) {
        Logger::Error("SignalEmitter not initialized");
        co_return;
    }
    if (!active) co_return;
    co_await Core::WaitSeconds{static_cast<double>(shortFirstDelay ? _shortFirstDelay : _signalsDelay)};
    for (;;) {
        if (!active) co_return;
        if (_playPatternFeedback != nullptr) _playPatternFeedback->Play();
        for (MorseCode symbol : _signalPattern) {
            // A space missing from the delay map throws here and ends the loop.
            const auto [sound, duration] = _manager->_morseDecoder->DecodeSymbol(symbol);
            if (sound != nullptr && _playSignalFeedback != nullptr) {
                // One effect serves dots and lines, so the clip must be set before it plays.
                if (auto* entry = _playSignalFeedback->Find<Effects::SoundEffect>()) entry->SetClip(sound->name);
                _playSignalFeedback->Play();
            }
            co_await Core::WaitSeconds{static_cast<double>(duration)};
            // The flag may have been cleared during the wait, so it is read again before the next
            // symbol sounds.
            if (!active) co_return;
        }
        if (!active) co_return;
        // The pause between repetitions is the normal one, even when the first delay was short.
        co_await Core::WaitSeconds{static_cast<double>(_signalsDelay)};
    }
}

} // namespace Brindlecove::Level1::DoorKnock
