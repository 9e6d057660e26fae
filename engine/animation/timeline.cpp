// SPDX-License-Identifier: MIT
#include "engine/animation/timeline.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Animation {

// Moves a set of tracks along one clock and applies each at the current time. Update feeds Step,
// which advances _time and hands it to EvaluateAt; that passes every track the new time with
// _previous, so a signal track can tell which times were crossed. Tracks run in the order they
// were added, so a later one wins on a shared target. Reaching the end loops, holds or calls Stop,
// which completes the PlayAsync waiters and then raises the stopped event.
float ClipTrack::End() const noexcept { return _start + (_clip ? _clip->Length() : 0.0f); }

void ClipTrack::Evaluate(float time, float previous, bool playing) {
  Core::GameObject* target = _target.Get();
  if (!target || !_clip || time < _start) return;
  const float local = std::min(time - _start, _clip->Length());
  _clip->Sample(*target, local);
  (void)previous;
  (void)playing;
}

void ActivationTrack::Evaluate(float time, float, bool) {
  if (Core::GameObject* target = _target.Get()) {
    const bool active = time >= _start && time < _end;
    if (target->ActiveSelf() != active) target->SetActive(active);
  }
}

float SignalTrack::End() const noexcept {
  float end = 0.0f;
  for (const auto& s : _signals) end = std::max(end, s.time);
  return end;
}

void SignalTrack::Evaluate(float time, float previous, bool playing) {
  if (!playing) return;
  for (const auto& s : _signals) {
    // The window excludes previous and includes time: going from 1.0 to 1.5 fires a signal at 1.5
    // but not one at 1.0.
    if ((s.time > previous || (previous < 0.0f && s.time >= 0.0f)) && s.time <= time) s.handler();
  }
}

float Timeline::Duration() const noexcept {
  if (duration > 0.0f) return duration;
  float end = 0.0f;
  for (const auto& t : _tracks) end = std::max(end, t->End());
  return end;
}

void Timeline::Awake() {
  if (playOnAwake) Play();
}

void Timeline::Play() {
  if (_state == TimelineState::Stopped) {
    _time = 0.0f;
    _previous = -1.0f;
  }
  _state = TimelineState::Playing;
  EvaluateAt(_time, true);
}

void Timeline::Pause() {
  if (_state == TimelineState::Playing) _state = TimelineState::Paused;
}

void Timeline::Resume() {
  if (_state == TimelineState::Paused) _state = TimelineState::Playing;
}

void Timeline::Stop() {
  if (_state == TimelineState::Stopped) return;
  // Set before any callback runs, so a nested Stop returns at once.
  _state = TimelineState::Stopped;
  for (const auto& t : _tracks) t->OnStop();
  // Waiters and listeners may start it again; they see it stopped.
  auto waiters = std::exchange(_waiters, {});
  for (auto& w : waiters) w.SetResult();
  _onStopped.Invoke();
}

void Timeline::JumpToEnd() {
  _time = Duration();
  EvaluateAt(_time, false);
  Stop();
}

void Timeline::Evaluate() { EvaluateAt(_time, false); }

void Timeline::SetTime(float time) {
  _time = std::clamp(time, 0.0f, Duration());
  // Moving _previous along keeps the signals that were jumped over from firing on the next step.
  _previous = _time;
}

Core::Task<void> Timeline::PlayAsync() {
  Play();
  // A signal handler run by Play may already have stopped the timeline; a waiter added now would
  // miss that Stop.
  if (_state == TimelineState::Stopped) return [] () -> Core::Task<void> { co_return; }();
  _waiters.emplace_back();
  return _waiters.back().GetTask();
}

void Timeline::EvaluateAt(float time, bool playing) {
  for (const auto& t : _tracks) t->Evaluate(time, _previous, playing);
  _previous = time;
}

void Timeline::Step(float seconds) {
  if (_state != TimelineState::Playing) return;
  const float end = Duration();
  _time += seconds;
  if (_time < end) {
    EvaluateAt(_time, true);
    return;
  }
  switch (wrapMode) {
    case TimelineWrap::Loop:
      if (end <= 0.0f) break;
      EvaluateAt(end, true);
      // With end 2 and _time 2.2, the tracks see 2, then 0.2 with _previous at -1, so signals from
      // 0 to 0.2 fire again.
      _time = std::fmod(_time, end);
      _previous = -1.0f;
      EvaluateAt(_time, true);
      return;
    case TimelineWrap::Hold:
      _time = end;
      EvaluateAt(end, true);
      return;
    case TimelineWrap::None:
      break;
  }
  _time = end;
  EvaluateAt(end, true);
  Stop();
}

void Timeline::Update(float deltaTime) {
  Step(unscaledTime ? GetEngine().UnscaledDeltaTime() : deltaTime);
}

}  // namespace Brindlecove::Animation
