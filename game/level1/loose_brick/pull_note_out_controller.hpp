// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/testdriver/query_fields.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Effects {
class EffectSequence;
class PositionTween;
}

namespace Brindlecove::Level1::LooseBrick {

// OldDog's loose brick: each tap pulls it one waypoint further out of the
// wall; the last waypoint lays it on the floor (OnBrickPulled), and the tap
// after that shows the note that was behind it. Taps that come while a step
// plays are kept and played in order; taps past the note do nothing. Local
// to each player: nothing of it is shared.
class PullNoteOutController final : public Core::Component, public TestDriver::QueryFields {
public:
    // Scene settings. Each pull feedback's first PositionTween is pointed at
    // the waypoint of its step before it plays.
    Effects::EffectSequence* _brickPullFeedback = nullptr;
    Effects::EffectSequence* _finalPullFeedback = nullptr;
    Effects::EffectSequence* _showNoteFeedback = nullptr;
    std::vector<Core::Handle<Core::GameObject>> _brickWaypoints;

    Core::Event<> OnBrickPulled;

    // Bound to a tap on the brick.
    void TriggerNextStep();

    [[nodiscard]] int RequestedSteps() const noexcept { return _currentStep; }
    [[nodiscard]] int CompletedSteps() const noexcept { return _completedAnimationSteps; }
    [[nodiscard]] bool NoteShown() const noexcept { return _noteShown; }

    // "looseBrickSteps" (steps played), "looseBrickNoteShown".
    void AddQueryFields(TestDriver::Json& level) const override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Core::Sequence Steps();

    Core::SequenceHandle _steps;
    int _currentStep = 0;
    int _completedAnimationSteps = 0;
    bool _isPlaying = false;
    bool _noteShown = false;
};

} // namespace Brindlecove::Level1::LooseBrick
