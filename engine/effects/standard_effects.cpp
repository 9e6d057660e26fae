// SPDX-License-Identifier: MIT
#include "engine/effects/standard_effects.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/animation/animator.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/renderer_component.hpp"

namespace Brindlecove::Effects {

namespace {
// One full turn in radians, so frequency times seconds times this value is a sine argument.
constexpr float kTwoPi = 6.28318530717958647692f;
// The blend factor is not clamped: an easing curve that overshoots to 1.1 carries a move from 0 to
// 10 on to 11.
Core::Vec2 Lerp(Core::Vec2 a, Core::Vec2 b, float t) { return a + (b - a) * t; }
}  // namespace

// Playing faster shortens the time: a clip of length 2 at pitch 2 lasts 1. The floor of 0.01 keeps
// a zero or negative pitch from dividing by zero or giving a negative length. A looping clip has
// no end and reports 0.
float SoundEffect::Duration() const { return loop ? 0.0f : GetAudioPort().ClipLength(clip) / std::max(pitch, 0.01f); }

void SoundEffect::Begin(const EffectPlayContext& context) {
  if (clip.empty()) return;
  SoundRequest request{clip, volume * context.intensity, pitch, pan, context.position, loop};
  _sound = GetAudioPort().Play(request);
}

void SoundEffect::Halt() {
  if (stopWithSequence && _sound != 0) GetAudioPort().Stop(_sound);
  // The id is forgotten even when stopWithSequence is false. The sound then plays on, but this
  // effect can no longer stop it.
  _sound = 0;
}

// Both ends are fixed here and stored, so a destination object that moves during the tween is not
// followed.
void PositionTween::Begin(const EffectPlayContext& context) {
  Core::GameObject* object = target.Get();
  if (!object) return;
  // The start is settled before the destination, because a missing destination object and the
  // relative case both build on it.
  _from = from.value_or(object->GetTransform().Position());
  switch (destinationKind) {
    case Target::Point: _to = destination; break;
    case Target::Object:
      _to = destinationObject ? destinationObject->GetTransform().Position() : _from;
      break;
    case Target::PlayPosition: _to = context.position.value_or(destination); break;
  }
  // With a start of (2, 1) and a destination of (3, 0), the tween ends at (5, 1).
  if (relative) _to = _from + _to;
}

void PositionTween::Apply(float progress, const EffectPlayContext&) {
  // The handle is resolved again on each call, since the target may be gone by now; the tween then
  // does nothing.
  if (Core::GameObject* object = target.Get()) {
    object->GetTransform().SetPosition(Lerp(_from, _to, Animation::Evaluate(ease, progress)));
  }
}

void RotationTween::Begin(const EffectPlayContext&) {
  Core::GameObject* object = target.Get();
  if (!object) return;
  _from = fromAngle.value_or(object->GetTransform().LocalRotation());
  // Angles are neither wrapped nor shortened: going from 350 to 10 turns back through 340 degrees,
  // and a relative 360 makes a full turn.
  _to = relative ? _from + toAngle : toAngle;
}

void RotationTween::Apply(float progress, const EffectPlayContext&) {
  if (Core::GameObject* object = target.Get()) {
    object->GetTransform().SetLocalRotation(_from + (_to - _from) * Animation::Evaluate(ease, progress));
  }
}

void ScaleTween::Begin(const EffectPlayContext&) {
  Core::GameObject* object = target.Get();
  if (!object) return;
  _from = from.value_or(object->GetTransform().LocalScale());
  _to = to;
}

void ScaleTween::Apply(float progress, const EffectPlayContext&) {
  if (Core::GameObject* object = target.Get()) {
    // A pop or a pulse is a flash of size: with reduced motion the object
    // takes its end size at once.
    const float t = ReducedMotion() ? 1.0f : Animation::Evaluate(ease, progress);
    object->GetTransform().SetLocalScale(Lerp(_from, _to, t));
  }
}

void ColorFade::Begin(const EffectPlayContext&) {
  Render::RendererComponent* renderer = target.Get();
  if (!renderer) return;
  const Core::Color current = renderer->GetColor();
  if (mode == Mode::Color) {
    _from = fromColor.value_or(current);
    _to = toColor;
  } else {
    // Alpha mode starts both ends from the current colour, so they differ in alpha alone.
    _from = current;
    _from.a = fromAlpha.value_or(current.a);
    _to = current;
    _to.a = toAlpha;
  }
}

void ColorFade::Apply(float progress, const EffectPlayContext&) {
  Render::RendererComponent* renderer = target.Get();
  if (!renderer) return;
  const float t = Animation::Evaluate(ease, progress);
  if (mode == Mode::Color) {
    renderer->SetColor(_from + (_to - _from) * t);
  } else {
    // Only alpha is written, so a colour change made by other code during the fade survives.
    renderer->SetAlpha(_from.a + (_to.a - _from.a) * t);
  }
}

namespace {
// Relaxed order is enough because the flag stands alone and publishes no other data.
std::atomic<bool> g_reducedMotion{false};
}  // namespace

void SetReducedMotion(bool reduced) noexcept { g_reducedMotion.store(reduced, std::memory_order_relaxed); }
bool ReducedMotion() noexcept { return g_reducedMotion.load(std::memory_order_relaxed); }

void ShakeEffect::Begin(const EffectPlayContext&) {
  if (Core::GameObject* object = target.Get()) {
    _origin = object->GetTransform().LocalPosition();
    // Marks _origin as valid; Apply and Halt leave the object alone until this is set.
    _running = true;
  }
}

void ShakeEffect::Apply(float progress, const EffectPlayContext& context) {
  Core::GameObject* object = target.Get();
  if (!object || !_running) return;
  if (progress >= 1.0f) {
    // The end writes the stored origin itself, so no rest of the last offset remains.
    object->GetTransform().SetLocalPosition(_origin);
    _running = false;
    return;
  }
  // Two incommensurate sines (ratio 1.37) give a deterministic, unrepeating
  // wobble, so the same play looks the same on both players' screens.
  const float t = progress * duration * context.durationMultiplier;
  // Strength falls in a straight line: at progress 0.5 and intensity 1, an amplitude of 0.1 is
  // down to 0.05. The setting is read on each call, so switching it on during a shake puts the
  // object back at its origin on the next call.
  const float decay = ReducedMotion() ? 0.0f : (1.0f - progress) * context.intensity;
  const Core::Vec2 offset{amplitude.x * decay * std::sin(kTwoPi * frequency * t),
                          amplitude.y * decay * std::sin(kTwoPi * frequency * 1.37f * t + 1.1f)};
  object->GetTransform().SetLocalPosition(_origin + offset);
}

void ShakeEffect::Halt() {
  // A shake that already finished has cleared _running, so a late Halt does not pull back an
  // object that has since moved.
  if (Core::GameObject* object = target.Get(); object && _running) object->GetTransform().SetLocalPosition(_origin);
  _running = false;
}

void SetActiveEffect::Begin(const EffectPlayContext&) {
  if (Core::GameObject* object = target.Get()) object->SetActive(active);
}

void AnimatorEffect::Begin(const EffectPlayContext&) {
  Animation::Animator* a = animator.Get();
  if (!a) return;
  // This tests whether a value is present, not whether it is true, so a stored false still sets
  // the bool to false.
  if (boolValue) {
    a->SetBool(parameter, *boolValue);
  } else {
    a->SetTrigger(parameter);
  }
}

void EventEffect::Begin(const EffectPlayContext&) { onPlay.Invoke(); }

void HapticsEffect::Begin(const EffectPlayContext& context) {
  GetHapticsPort().Rumble(lowFrequency * context.intensity, highFrequency * context.intensity,
                          duration * context.durationMultiplier);
}

// The port call takes no id, so it is made whether or not this effect has begun.
void HapticsEffect::Halt() { GetHapticsPort().StopRumble(); }

}  // namespace Brindlecove::Effects
