// SPDX-License-Identifier: MIT
#include "game/level1/loose_brick/pull_note_out_controller.hpp"

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"

namespace Brindlecove::Level1::LooseBrick {

void PullNoteOutController::TriggerNextStep()
{
    // One step per waypoint, then one for the note; more taps are nothing.
    if (_currentStep > static_cast<int>(_brickWaypoints.size())) return;
    ++_currentStep;
    if (!_isPlaying && IsActiveAndEnabled()) _steps = StartSequence(Steps());
}

void PullNoteOutController::OnEnable()
{
    // Steps cut off when the wall went out of sight play on when it is back.
    if (!_isPlaying && _completedAnimationSteps < _currentStep) _steps = StartSequence(Steps());
}

void PullNoteOutController::OnDisable()
{
    // The owner's sequences stop with it; the step it was playing is played
    // again from where the brick stands.
    if (_steps.IsRunning()) StopSequence(_steps);
    _steps = {};
    if (!_noteShown) _isPlaying = false;
}

Core::Sequence PullNoteOutController::Steps()
{
    if (_isPlaying) co_return;
    _isPlaying = true;
    const int waypoints = static_cast<int>(_brickWaypoints.size());
    while (_completedAnimationSteps < _currentStep) {
        if (_completedAnimationSteps < waypoints) {
            const bool final = _completedAnimationSteps == waypoints - 1;
            Effects::EffectSequence* feedback = final ? _finalPullFeedback : _brickPullFeedback;
            if (feedback != nullptr) {
                if (auto* tween = feedback->Find<Effects::PositionTween>())
                    tween->SetDestination(_brickWaypoints[static_cast<std::size_t>(_completedAnimationSteps)]);
                co_await feedback->PlayAndWait();
            }
            if (final) OnBrickPulled.Invoke();
            ++_completedAnimationSteps;
        } else {
            _noteShown = true;
            if (_showNoteFeedback != nullptr) co_await _showNoteFeedback->PlayAndWait();
            // The note is out for good: the controller stays busy, so no
            // later tap starts anything.
            co_return;
        }
    }
    _isPlaying = false;
}

} // namespace Brindlecove::Level1::LooseBrick
