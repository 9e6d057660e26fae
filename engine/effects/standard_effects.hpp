// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/animation/easing.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/math.hpp"
#include "engine/effects/audio_port.hpp"
#include "engine/effects/effect.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::Render {
class RendererComponent;
}
namespace Brindlecove::Animation {
class Animator;
}

namespace Brindlecove::Effects {

// Plays a clip through the audio port; lasts as long as the clip. With a
// play position the sound is placed there; intensity scales its volume.
class SoundEffect final : public Effect {
 public:
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  float pan = 0.0f;
  bool loop = false;
  bool stopWithSequence = true;  // Stop() on the sequence silences it

  void SetClip(std::string name) { clip = std::move(name); }
  [[nodiscard]] float Duration() const override;
  void Begin(const EffectPlayContext& context) override;
  void Halt() override;
  [[nodiscard]] SoundId Playing() const noexcept { return _sound; }

 private:
  SoundId _sound = 0;
};

// Moves an object to a destination: another object's position (read when
// the entry starts), a fixed world point, or the sequence's play position.
class PositionTween final : public Effect {
 public:
  enum class Target { Point, Object, PlayPosition };
  Core::Handle<Core::GameObject> target;
  Target destinationKind = Target::Point;
  Core::Vec2 destination{};
  Core::Handle<Core::GameObject> destinationObject;
  bool relative = false;  // destination is an offset from where the target starts
  std::optional<Core::Vec2> from;  // nullopt: where the target is when the entry starts
  float duration = 0.5f;
  Animation::Ease ease = Animation::Ease::InOutQuad;

  void SetDestination(Core::Vec2 point) { destination = point; destinationKind = Target::Point; }
  void SetDestination(Core::Handle<Core::GameObject> object) { destinationObject = object; destinationKind = Target::Object; }
  [[nodiscard]] float Duration() const override { return duration; }
  void Begin(const EffectPlayContext& context) override;
  void Apply(float progress, const EffectPlayContext& context) override;

 private:
  Core::Vec2 _from{}, _to{};
};

// Turns an object's local rotation from one angle to another (degrees).
class RotationTween final : public Effect {
 public:
  Core::Handle<Core::GameObject> target;
  std::optional<float> fromAngle;  // nullopt: the current angle
  float toAngle = 0.0f;
  bool relative = false;           // toAngle is added to the start angle
  float duration = 0.5f;
  Animation::Ease ease = Animation::Ease::InOutQuad;

  void SetAngles(float from, float to) { fromAngle = from; toAngle = to; }
  [[nodiscard]] float Duration() const override { return duration; }
  void Begin(const EffectPlayContext& context) override;
  void Apply(float progress, const EffectPlayContext& context) override;

 private:
  float _from = 0.0f, _to = 0.0f;
};

// Scales an object's local scale.
class ScaleTween final : public Effect {
 public:
  Core::Handle<Core::GameObject> target;
  std::optional<Core::Vec2> from;
  Core::Vec2 to{1.0f, 1.0f};
  float duration = 0.5f;
  Animation::Ease ease = Animation::Ease::OutBack;

  [[nodiscard]] float Duration() const override { return duration; }
  void Begin(const EffectPlayContext& context) override;
  void Apply(float progress, const EffectPlayContext& context) override;

 private:
  Core::Vec2 _from{}, _to{};
};

// Fades a sprite's, shape's or text's colour, or only its alpha.
class ColorFade final : public Effect {
 public:
  enum class Mode { Color, Alpha };
  Core::Handle<Render::RendererComponent> target;
  Mode mode = Mode::Alpha;
  std::optional<Core::Color> fromColor;  // nullopt: the current colour
  Core::Color toColor{1, 1, 1, 1};
  std::optional<float> fromAlpha;        // nullopt: the current alpha
  float toAlpha = 0.0f;
  float duration = 0.5f;
  Animation::Ease ease = Animation::Ease::Linear;

  [[nodiscard]] float Duration() const override { return duration; }
  void Begin(const EffectPlayContext& context) override;
  void Apply(float progress, const EffectPlayContext& context) override;

 private:
  Core::Color _from{}, _to{};
};

// A player who asked for reduced motion sees no shake and no pop: every
// ShakeEffect keeps its object still and every ScaleTween sets its end size
// at once (process-wide; set from the game's settings).
void SetReducedMotion(bool reduced) noexcept;
[[nodiscard]] bool ReducedMotion() noexcept;

// Shakes an object about where it stood, dying away over the duration, and
// puts it back at the end (or when stopped). Intensity scales the amplitude.
// Nothing moves while ReducedMotion() is on.
class ShakeEffect final : public Effect {
 public:
  Core::Handle<Core::GameObject> target;
  Core::Vec2 amplitude{0.1f, 0.1f};  // world units
  float frequency = 25.0f;           // Hz
  float duration = 0.3f;

  [[nodiscard]] float Duration() const override { return duration; }
  void Begin(const EffectPlayContext& context) override;
  void Apply(float progress, const EffectPlayContext& context) override;
  void Halt() override;

 private:
  Core::Vec2 _origin{};
  bool _running = false;
};

// Activates or deactivates an object.
class SetActiveEffect final : public Effect {
 public:
  Core::Handle<Core::GameObject> target;
  bool active = true;
  void Begin(const EffectPlayContext& context) override;
};

// Sets an animator trigger, or a bool parameter.
class AnimatorEffect final : public Effect {
 public:
  Core::Handle<Animation::Animator> animator;
  std::string parameter;
  std::optional<bool> boolValue;  // nullopt: `parameter` is a trigger
  void Begin(const EffectPlayContext& context) override;
};

// Holds the entries after it for its duration.
class WaitEffect final : public Effect {
 public:
  float duration = 1.0f;
  WaitEffect() = default;
  explicit WaitEffect(float seconds) : duration(seconds) {}
  [[nodiscard]] float Duration() const override { return duration; }
  [[nodiscard]] bool HoldsFollowing() const override { return true; }
};

// Raises an event (what a scene wires to operations of its components).
class EventEffect final : public Effect {
 public:
  Core::Event<> onPlay;
  void Begin(const EffectPlayContext& context) override;
};

// Rumbles the gamepad through the haptics port; intensity scales it.
class HapticsEffect final : public Effect {
 public:
  float lowFrequency = 0.5f;
  float highFrequency = 0.5f;
  float duration = 0.2f;
  [[nodiscard]] float Duration() const override { return duration; }
  void Begin(const EffectPlayContext& context) override;
  void Halt() override;
};

}  // namespace Brindlecove::Effects
