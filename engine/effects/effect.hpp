// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "engine/core/math.hpp"

namespace Brindlecove::Effects {

// How the sequence was asked to play, handed to every entry.
struct EffectPlayContext {
  std::optional<Core::Vec2> position;  // PlayAt's position
  float intensity = 1.0f;              // 0..1, scales loudness, shake and rumble
  float durationMultiplier = 1.0f;
};

// One entry of an effect sequence. Derive from it for the game's own entry
// types; the sequence calls Begin when the entry's start time comes, Apply
// every frame while it runs (progress 0..1 of its duration, exactly 1 on
// its last call), and Halt if the sequence stops it early.
class Effect {
 public:
  std::string label;      // lets code find the entry (EffectSequence::Find)
  bool enabled = true;    // disabled entries are skipped
  float delay = 0.0f;     // seconds after the entry's turn comes before it starts

  virtual ~Effect() = default;
  // Seconds the entry runs, before the duration multiplier; 0 is instant.
  [[nodiscard]] virtual float Duration() const { return 0.0f; }
  // True when the entries after it wait for it to end (a pause).
  [[nodiscard]] virtual bool HoldsFollowing() const { return false; }
  virtual void Begin(const EffectPlayContext& context) { (void)context; }
  virtual void Apply(float progress, const EffectPlayContext& context) { (void)progress; (void)context; }
  virtual void Halt() {}
};

}  // namespace Brindlecove::Effects
