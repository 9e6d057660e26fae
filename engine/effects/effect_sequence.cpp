// SPDX-License-Identifier: MIT
#include "engine/effects/effect_sequence.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"

namespace Brindlecove::Effects {

// Schedules a list of effects and drives them frame by frame. Play turns delays and durations into
// one slot per entry, and Step moves the clock, begins due entries and applies their progress
// until all are done. Stop and Finish both release the waiting tasks, but only Finish raises the
// completion event. TotalDuration repeats Play's timing sums without playing, so the two must
// change together.
float EffectSequence::TotalDuration() const {
  const float m = std::max(durationMultiplier, 0.0f);
  float cursor = 0.0f, end = 0.0f;
  for (const auto& e : _entries) {
    if (!e->enabled) continue;
    const float start = cursor + e->delay * m;
    const float stop = start + e->Duration() * m;
    end = std::max(end, stop);
    if (e->HoldsFollowing()) cursor = stop;
  }
  return end;
}

void EffectSequence::Play() { Play(std::nullopt, 1.0f); }

void EffectSequence::PlayAt(Core::Vec2 position, float intensity) { Play(position, intensity); }

void EffectSequence::Play(std::optional<Core::Vec2> position, float intensity) {
  if (_playing) Stop();
  const float m = std::max(durationMultiplier, 0.0f);
  _context = {position, std::clamp(intensity, 0.0f, 1.0f), m};
  _slots.assign(_entries.size(), {});
  float cursor = 0.0f;
  for (std::size_t i = 0; i < _entries.size(); ++i) {
    const Effect& e = *_entries[i];
    if (!e.enabled) {
      _slots[i].state = EntryState::Skipped;
      continue;
    }
    _slots[i].start = cursor + e.delay * m;
    _slots[i].length = e.Duration() * m;
    // With multiplier 2, a 1 s holding entry moves the cursor to 2; a following entry with delay
    // 0.5 then starts at 3.
    if (e.HoldsFollowing()) cursor = _slots[i].start + _slots[i].length;
  }
  _elapsed = 0.0f;
  _playing = true;
  ++_generation;
  Step(0.0f);
}

void EffectSequence::Stop() {
  if (!_playing) return;
  // Cleared before the Halt calls, so a Stop made from inside one returns at once.
  _playing = false;
  ++_generation;
  for (std::size_t i = 0; i < _slots.size() && i < _entries.size(); ++i) {
    if (_slots[i].state == EntryState::Running) {
      _slots[i].state = EntryState::Done;
      _entries[i]->Halt();
    }
  }
  ReleaseWaiters();
}

void EffectSequence::Step(float seconds) {
  if (!_playing) return;
  // Begin and Apply may call Play, which refills _slots and would leave the slot reference stale;
  // comparing generations catches this before slot is used again.
  const std::uint64_t generation = _generation;
  _elapsed += std::max(seconds, 0.0f);
  bool allDone = true;
  for (std::size_t i = 0; i < _slots.size(); ++i) {
    Slot& slot = _slots[i];
    if (slot.state == EntryState::Done || slot.state == EntryState::Skipped) continue;
    if (slot.state == EntryState::Pending) {
      if (_elapsed < slot.start) {
        allDone = false;
        continue;
      }
      slot.state = EntryState::Running;
      _entries[i]->Begin(_context);
      // An entry (an event) may stop or restart this sequence; this step is then over.
      if (generation != _generation) return;
    }
    // A zero length counts as complete at once, so instant entries get a single Apply with 1.
    const float progress = slot.length > 0.0f ? std::min((_elapsed - slot.start) / slot.length, 1.0f) : 1.0f;
    _entries[i]->Apply(progress, _context);
    if (generation != _generation) return;
    if (progress >= 1.0f) {
      slot.state = EntryState::Done;
    } else {
      allDone = false;
    }
  }
  if (allDone) Finish();
}

void EffectSequence::Finish() {
  // The state is settled before anyone is told, so a completion listener can call Play again.
  _playing = false;
  ++_generation;
  ReleaseWaiters();
  _onComplete.Invoke();
}

void EffectSequence::ReleaseWaiters() {
  // Emptying the list first keeps a waiter added during these calls for its own play.
  auto waiters = std::exchange(_waiters, {});
  for (auto& w : waiters) w.SetResult();
}

Core::Task<void> EffectSequence::PlayAsync(std::optional<Core::Vec2> position, float intensity) {
  if (_playing) Stop();  // the earlier play's waiters finish, not this one's
  // Registered before Play, because an all-instant sequence finishes inside that call and would
  // miss a later waiter.
  _waiters.emplace_back();
  Core::Task<void> task = _waiters.back().GetTask();
  Play(position, intensity);
  return task;
}

Core::Sequence EffectSequence::PlayAndWait(std::optional<Core::Vec2> position, float intensity) {
  Play(position, intensity);
  co_await Core::WaitWhile{[this] { return _playing; }};
}

void EffectSequence::Update(float deltaTime) {
  Step(ignoreTimeScale ? GetEngine().UnscaledDeltaTime() : deltaTime);
}

}  // namespace Brindlecove::Effects
