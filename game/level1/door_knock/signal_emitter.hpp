// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "game/level1/door_knock/settings_so.hpp"

namespace Brindlecove::Effects {
class EffectSequence;
}

namespace Brindlecove::Level1::DoorKnock {

class Manager;

// Plays the rhythm on the solved radio, over and over with a pause between
// repetitions, for as long as it is active and the radio is on.
class SignalEmitter final : public Core::Component {
public:
    // True while the solved radio should be playing the rhythm.
    bool active = false;
    // Scene settings: played for each dot and line (its first sound entry
    // takes the symbol's clip) and at the start of each repetition.
    Effects::EffectSequence* _playSignalFeedback = nullptr;
    Effects::EffectSequence* _playPatternFeedback = nullptr;
    float _shortFirstDelay = 1.0f;

    void Init(Manager* manager, std::vector<MorseCode> signalPattern, float signalsDelay);
    // Activates and (re)starts the loop after the normal pause.
    void SetupSignal();
    // Off stops the rhythm at once; on restarts it from the first symbol
    // after the short delay (1 s), if the emitter is active.
    void WalkieTalkiePowerChanged(bool powerOn);

    [[nodiscard]] bool IsLooping() const noexcept { return _loop.IsRunning(); }

protected:
    // A loop asked for while the prop was inactive starts when it wakes.
    void OnEnable() override;

private:
    Core::Sequence StartSignal(bool shortFirstDelay);
    void Restart(bool shortFirstDelay);

    std::vector<MorseCode> _signalPattern;
    float _signalsDelay = 0.0f;
    Manager* _manager = nullptr;
    Core::SequenceHandle _loop;
};

} // namespace Brindlecove::Level1::DoorKnock
