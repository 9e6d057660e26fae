// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/task.hpp"
#include "engine/effects/effect.hpp"

namespace Brindlecove::Effects {

// A configured list of effects that code plays, stops, awaits and queries.
// Entries start in list order: each at the time the entries before it
// reach (only holding entries such as WaitEffect move that time on) plus
// its own delay, so everything up to a wait starts together. All times are
// multiplied by durationMultiplier. Entries may be changed before Play.
class EffectSequence : public Core::Component {
 public:
  float durationMultiplier = 1.0f;
  bool ignoreTimeScale = false;

  template <class T, class... Args>
  T& Add(Args&&... args) {
    auto entry = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *entry;
    _entries.push_back(std::move(entry));
    return ref;
  }
  [[nodiscard]] std::size_t Count() const noexcept { return _entries.size(); }
  [[nodiscard]] Effect& At(std::size_t index) const { return *_entries.at(index); }
  // The entry at `index` as T, or nullptr when it is another type.
  template <class T>
  [[nodiscard]] T* Get(std::size_t index) const noexcept {
    return index < _entries.size() ? dynamic_cast<T*>(_entries[index].get()) : nullptr;
  }
  // The first entry of type T (with that label when one is given), or nullptr.
  template <class T = Effect>
  [[nodiscard]] T* Find(std::string_view label = {}) const noexcept {
    for (const auto& e : _entries) {
      if (auto* typed = dynamic_cast<T*>(e.get()); typed && (label.empty() || e->label == label)) return typed;
    }
    return nullptr;
  }

  // Starts from the beginning (a running play is stopped first). Entries due
  // at time 0 run at once, so an all-instant sequence has finished on return.
  void Play();
  void PlayAt(Core::Vec2 position, float intensity = 1.0f);
  void Play(std::optional<Core::Vec2> position, float intensity);
  // Halts running entries; pending ones never start. Awaiting tasks finish.
  void Stop();
  [[nodiscard]] bool IsPlaying() const noexcept { return _playing; }
  // Seconds from Play to the end of the last entry, with the multiplier.
  [[nodiscard]] float TotalDuration() const;
  [[nodiscard]] float Elapsed() const noexcept { return _elapsed; }

  // Plays and finishes when the sequence completes or is stopped.
  [[nodiscard]] Core::Task<void> PlayAsync(std::optional<Core::Vec2> position = std::nullopt, float intensity = 1.0f);
  // For use in a timed sequence: co_await effects.PlayAndWait();
  [[nodiscard]] Core::Sequence PlayAndWait(std::optional<Core::Vec2> position = std::nullopt, float intensity = 1.0f);

  // Advances a running play by `seconds` (Update does this every frame).
  void Step(float seconds);

  [[nodiscard]] Core::Event<>& OnComplete() noexcept { return _onComplete; }

 protected:
  void Update(float deltaTime) override;
  void OnDisable() override { Stop(); }

 private:
  enum class EntryState { Pending, Running, Done, Skipped };
  struct Slot {
    float start = 0.0f;
    float length = 0.0f;
    EntryState state = EntryState::Pending;
  };
  void Finish();
  void ReleaseWaiters();

  std::vector<std::unique_ptr<Effect>> _entries;
  std::vector<Slot> _slots;
  EffectPlayContext _context;
  float _elapsed = 0.0f;
  bool _playing = false;
  std::uint64_t _generation = 0;  // moves on at every Play/Stop, so re-entrant calls are noticed
  std::vector<Core::TaskCompletionSource<void>> _waiters;
  Core::Event<> _onComplete;
};

}  // namespace Brindlecove::Effects
