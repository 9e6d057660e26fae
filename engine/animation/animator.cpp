// SPDX-License-Identifier: MIT
#include "engine/animation/animator.hpp"

#include <cmath>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Animation {

namespace {
// Runs a state machine over animation clips: Step advances the current state's time, fires the
// clip events it passed, samples the pose and then tries one transition. SetTrigger and SetBool
// store a value and, once a state is current, try a transition at once as well. Every change of
// state goes through Enter, whether it comes from Play or from TryTransitions. States and
// parameters must be added before the transitions that name them, because AddTransition checks
// those names. kNoState gives CurrentState something to refer to before a state has been entered.
const std::string kNoState;

[[noreturn]] void Unknown(const char* what, std::string_view name) {
  throw std::invalid_argument(std::string("Animator: no ") + what + " named \"" + std::string(name) +
                              "\"; add it before using it");
}
}  // namespace

void Animator::AddState(AnimatorState state, bool isDefault) {
  if (Find(state.name)) throw std::invalid_argument("Animator: state \"" + state.name + "\" exists already");
  // The first state added becomes the default, and a later one added with isDefault replaces it.
  if (isDefault || _default.empty()) _default = state.name;
  _states.push_back(std::move(state));
}

// Adding a trigger again leaves its present value alone, whereas adding a bool again overwrites it
// with the new initial value.
void Animator::AddTrigger(std::string name) { _triggers.emplace(std::move(name), false); }
void Animator::AddBool(std::string name, bool initial) { _bools[std::move(name)] = initial; }

void Animator::AddTransition(AnimatorTransition transition) {
  if (transition.from != "*" && !Find(transition.from)) Unknown("state", transition.from);
  if (!Find(transition.to)) Unknown("state", transition.to);
  // TryTransitions dereferences its parameter lookups without a check, so unknown names have to be
  // refused here.
  for (const auto& c : transition.conditions) {
    const bool known = c.kind == AnimatorCondition::Kind::Trigger ? _triggers.contains(c.parameter) : _bools.contains(c.parameter);
    if (!known) Unknown(c.kind == AnimatorCondition::Kind::Trigger ? "trigger" : "bool", c.parameter);
  }
  _transitions.push_back(std::move(transition));
}

void Animator::SetTrigger(std::string_view name) {
  auto it = _triggers.find(name);
  if (it == _triggers.end()) Unknown("trigger", name);
  // The trigger stays set until a transition consumes it or ResetTrigger clears it, so one set
  // before the first state is entered waits for Step.
  it->second = true;
  // A trigger set between frames may switch the state before the next Update.
  if (_current >= 0) TryTransitions();
}

void Animator::ResetTrigger(std::string_view name) {
  auto it = _triggers.find(name);
  if (it == _triggers.end()) Unknown("trigger", name);
  it->second = false;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  auto it = _triggers.find(name);
  if (it == _triggers.end()) Unknown("trigger", name);
  return it->second;
}

void Animator::SetBool(std::string_view name, bool value) {
  auto it = _bools.find(name);
  if (it == _bools.end()) Unknown("bool", name);
  it->second = value;
  if (_current >= 0) TryTransitions();
}

bool Animator::GetBool(std::string_view name) const {
  auto it = _bools.find(name);
  if (it == _bools.end()) Unknown("bool", name);
  return it->second;
}

bool Animator::HasParameter(std::string_view name) const noexcept {
  return _triggers.find(name) != _triggers.end() || _bools.find(name) != _bools.end();
}

const AnimatorState* Animator::Find(std::string_view name) const noexcept {
  for (const auto& s : _states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

void Animator::Play(std::string_view state, float normalizedTime) {
  const AnimatorState* s = Find(state);
  if (!s) Unknown("state", state);
  Enter(*s, normalizedTime);
}

const std::string& Animator::CurrentState() const noexcept {
  return _current >= 0 ? _states[static_cast<std::size_t>(_current)].name : kNoState;
}

float Animator::NormalizedTime() const noexcept {
  if (_current < 0) return 0.0f;
  const auto& clip = _states[static_cast<std::size_t>(_current)].clip;
  const float length = clip ? clip->Length() : 0.0f;
  // A state without a clip, or with one of no length, counts as finished, so an exit time of 1 or
  // less is met at once.
  if (length <= 0.0f) return 1.0f;
  return _time / length;
}

void Animator::Enter(const AnimatorState& state, float normalizedTime) {
  // The index comes from pointer arithmetic, so the state must be an element of _states, not a
  // copy. An index stays valid when AddState makes the vector reallocate.
  _current = static_cast<int>(&state - _states.data());
  const float length = state.clip ? state.clip->Length() : 0.0f;
  _time = normalizedTime * length;
  if (state.clip) {
    state.clip->Sample(GetGameObject(), _time);
    // Step excludes its starting time, so events at time 0 have to fire on entry. Playing a 2 s
    // clip from 0.5 starts at 1.0 s and skips this.
    if (_time <= 0.0f) {
      state.clip->FireEvents(-1.0f, 0.0f, [this](const std::string& f) { _onAnimationEvent.Invoke(f); });
    }
  }
  _onStateEntered.Invoke(state.name);
}

bool Animator::TryTransitions() {
  // One hop per call: a chain of instant transitions advances a state per step, never loops forever.
  const std::string& current = CurrentState();
  for (const auto& tr : _transitions) {
    if (tr.from != "*" && tr.from != current) continue;
    // Without this, a "*" transition whose bool stays true would restart its own target on every
    // step. A transition that names the same state as from and to may still restart it.
    if (tr.from == "*" && tr.to == current) continue;
    if (tr.hasExitTime && NormalizedTime() < tr.exitTime) continue;
    // With neither an exit time nor a condition there is nothing to wait for, so such a transition
    // is never taken.
    if (!tr.hasExitTime && tr.conditions.empty()) continue;
    bool ok = true;
    for (const auto& c : tr.conditions) {
      switch (c.kind) {
        case AnimatorCondition::Kind::Trigger: ok = _triggers.find(c.parameter)->second; break;
        case AnimatorCondition::Kind::BoolTrue: ok = _bools.find(c.parameter)->second; break;
        case AnimatorCondition::Kind::BoolFalse: ok = !_bools.find(c.parameter)->second; break;
      }
      if (!ok) break;
    }
    if (!ok) continue;
    // Triggers are cleared only once all conditions hold, so a partly met transition consumes
    // none, and before Enter, so its event handlers already see them as used.
    for (const auto& c : tr.conditions) {
      if (c.kind == AnimatorCondition::Kind::Trigger) _triggers.find(c.parameter)->second = false;
    }
    Enter(*Find(tr.to), 0.0f);
    return true;
  }
  return false;
}

void Animator::Start() {
  // A state chosen by Play before Start is kept.
  if (_current < 0 && !_default.empty()) Play(_default);
}

void Animator::Step(float seconds) {
  if (_current < 0) {
    if (_default.empty()) return;
    Play(_default);
  }
  const AnimatorState& state = _states[static_cast<std::size_t>(_current)];
  const float before = _time;
  _time += seconds * speed * state.speed;
  if (state.clip) {
    const float length = state.clip->Length();
    auto fire = [this](const std::string& f) { _onAnimationEvent.Invoke(f); };
    if (state.clip->loop && length > 0.0f && _time >= length) {
      // A wrap is split in two so that both ends fire: with length 1.0, going from 0.9 to 1.2
      // covers events after 0.9 up to 1.0, then those from 0 to 0.2.
      state.clip->FireEvents(before, length, fire);
      _time = std::fmod(_time, length);
      state.clip->FireEvents(-1.0f, _time, fire);
    } else {
      // Time keeps growing after a clip that does not loop has ended. With length 1.0, a step from
      // 0.9 to 1.2 fires up to 1.0, and the next, from 1.2 to 1.4, gets the empty span 1.2 to 1.2.
      state.clip->FireEvents(before, std::min(_time, std::max(length, before)), fire);
    }
    // An event handler may have switched the state, and sampling the old clip now would overwrite
    // the pose that Enter has just applied.
    if (_current >= 0 && &_states[static_cast<std::size_t>(_current)] == &state) {
      state.clip->Sample(GetGameObject(), state.clip->loop ? _time : std::min(_time, length));
    }
  }
  TryTransitions();
}

void Animator::Update(float deltaTime) {
  Step(unscaledTime ? GetEngine().UnscaledDeltaTime() : deltaTime);
}

}  // namespace Brindlecove::Animation
