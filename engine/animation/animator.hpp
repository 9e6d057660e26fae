// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"

namespace Brindlecove::Animation {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  // may be empty (a state that only waits)
  float speed = 1.0f;
};

struct AnimatorCondition {
  enum class Kind { Trigger, BoolTrue, BoolFalse };
  Kind kind = Kind::Trigger;
  std::string parameter;
};

struct AnimatorTransition {
  std::string from;  // a state name, or "*" for any state but the target
  std::string to;
  std::vector<AnimatorCondition> conditions;
  // With exit time the transition waits until the state's normalised time
  // reaches exitTime (1 = the end of its clip) besides its conditions.
  bool hasExitTime = false;
  float exitTime = 1.0f;
};

// A state machine of clips driven by named triggers and bools. Transitions
// switch at once (no cross-fade); the first whose conditions hold wins,
// in the order they were added, and consumes the triggers it used.
// Unknown state or parameter names throw std::invalid_argument naming them.
class Animator : public Core::Component {
 public:
  float speed = 1.0f;
  // Runs the machine on unscaled time (menus that animate while paused).
  bool unscaledTime = false;

  void AddState(AnimatorState state, bool isDefault = false);
  void AddTrigger(std::string name);
  void AddBool(std::string name, bool initial = false);
  void AddTransition(AnimatorTransition transition);

  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  [[nodiscard]] bool IsTriggerSet(std::string_view name) const;
  void SetBool(std::string_view name, bool value);
  [[nodiscard]] bool GetBool(std::string_view name) const;
  [[nodiscard]] bool HasParameter(std::string_view name) const noexcept;

  // Enters `state` now at the given normalised time.
  void Play(std::string_view state, float normalizedTime = 0.0f);
  [[nodiscard]] const std::string& CurrentState() const noexcept;
  [[nodiscard]] bool IsInState(std::string_view state) const noexcept { return CurrentState() == state; }
  // Time in the current state divided by its clip's length (grows past 1 unless the clip loops).
  [[nodiscard]] float NormalizedTime() const noexcept;

  // Advances by `seconds` (Update does this with the frame's delta).
  void Step(float seconds);

  // Raised with a state's name each time it is entered.
  [[nodiscard]] Core::Event<const std::string&>& OnStateEntered() noexcept { return _onStateEntered; }
  // Raised with a clip event's function name.
  [[nodiscard]] Core::Event<const std::string&>& OnAnimationEvent() noexcept { return _onAnimationEvent; }

 protected:
  void Start() override;
  void Update(float deltaTime) override;

 private:
  const AnimatorState* Find(std::string_view name) const noexcept;
  void Enter(const AnimatorState& state, float normalizedTime);
  bool TryTransitions();

  std::vector<AnimatorState> _states;
  std::vector<AnimatorTransition> _transitions;
  std::map<std::string, bool, std::less<>> _triggers;
  std::map<std::string, bool, std::less<>> _bools;
  std::string _default;
  int _current = -1;
  float _time = 0.0f;
  Core::Event<const std::string&> _onStateEntered;
  Core::Event<const std::string&> _onAnimationEvent;
};

}  // namespace Brindlecove::Animation
