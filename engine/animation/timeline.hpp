// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/task.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Animation {

// One track of a timeline. Evaluate sets what the track drives at `time`;
// `previous` is the time of the last evaluation (-1 on the first), so tracks
// that fire things can tell what was crossed while playing.
class TimelineTrack {
 public:
  virtual ~TimelineTrack() = default;
  [[nodiscard]] virtual float End() const noexcept = 0;
  virtual void Evaluate(float time, float previous, bool playing) = 0;
  // Called when the timeline stops (before the stopped event).
  virtual void OnStop() {}
};

// Plays a clip on an object from `start`; before it the clip's first frame
// is not applied, after it the last frame holds.
class ClipTrack final : public TimelineTrack {
 public:
  ClipTrack(Core::Handle<Core::GameObject> target, std::shared_ptr<const AnimationClip> clip, float start = 0.0f)
      : _target(target), _clip(std::move(clip)), _start(start) {}
  [[nodiscard]] float End() const noexcept override;
  void Evaluate(float time, float previous, bool playing) override;

 private:
  Core::Handle<Core::GameObject> _target;
  std::shared_ptr<const AnimationClip> _clip;
  float _start;
};

// Keeps an object active inside [start, end) and inactive outside it.
class ActivationTrack final : public TimelineTrack {
 public:
  ActivationTrack(Core::Handle<Core::GameObject> target, float start, float end)
      : _target(target), _start(start), _end(end) {}
  [[nodiscard]] float End() const noexcept override { return _end; }
  void Evaluate(float time, float previous, bool playing) override;

 private:
  Core::Handle<Core::GameObject> _target;
  float _start;
  float _end;
};

// Calls its handlers when playback crosses their times (not when jumping or evaluating).
class SignalTrack final : public TimelineTrack {
 public:
  void Add(float time, std::function<void()> handler) { _signals.push_back({time, std::move(handler)}); }
  [[nodiscard]] float End() const noexcept override;
  void Evaluate(float time, float previous, bool playing) override;

 private:
  struct Signal {
    float time;
    std::function<void()> handler;
  };
  std::vector<Signal> _signals;
};

// Drives any value through a curve (a volume, a material parameter, a camera size).
class CurveTrack final : public TimelineTrack {
 public:
  CurveTrack(AnimationCurve curve, std::function<void(float)> apply)
      : _curve(std::move(curve)), _apply(std::move(apply)) {}
  [[nodiscard]] float End() const noexcept override { return _curve.EndTime(); }
  void Evaluate(float time, float, bool) override { _apply(_curve.Evaluate(time)); }

 private:
  AnimationCurve _curve;
  std::function<void(float)> _apply;
};

enum class TimelineWrap {
  None,  // stops at the end (the last frame stays applied)
  Hold,  // stays playing on the last frame until stopped
  Loop,
};
enum class TimelineState { Stopped, Playing, Paused };

// A director of tracks over time: play, pause, stop, jump to the end, evaluate.
class Timeline : public Core::Component {
 public:
  TimelineWrap wrapMode = TimelineWrap::None;
  bool playOnAwake = false;
  bool unscaledTime = false;
  // 0: the end of the longest track.
  float duration = 0.0f;

  template <class T, class... Args>
  T& AddTrack(Args&&... args) {
    auto track = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *track;
    _tracks.push_back(std::move(track));
    return ref;
  }

  void Play();
  void Pause();
  void Resume();
  // Stops where it is (the current frame stays applied) and raises OnStopped.
  void Stop();
  // Applies the last frame and stops; signals skipped over do not fire.
  void JumpToEnd();
  // Applies the tracks at the current time without playing.
  void Evaluate();
  void SetTime(float time);
  [[nodiscard]] float Time() const noexcept { return _time; }
  [[nodiscard]] float Duration() const noexcept;
  [[nodiscard]] TimelineState State() const noexcept { return _state; }
  [[nodiscard]] bool IsPlaying() const noexcept { return _state == TimelineState::Playing; }
  // Plays and finishes when the timeline stops (at its end or by Stop/JumpToEnd).
  [[nodiscard]] Core::Task<void> PlayAsync();

  // Advances playback by `seconds` (Update does this with the frame's delta).
  void Step(float seconds);

  [[nodiscard]] Core::Event<>& OnStopped() noexcept { return _onStopped; }

 protected:
  void Awake() override;
  void Update(float deltaTime) override;

 private:
  void EvaluateAt(float time, bool playing);
  std::vector<std::unique_ptr<TimelineTrack>> _tracks;
  float _time = 0.0f;
  float _previous = -1.0f;
  TimelineState _state = TimelineState::Stopped;
  std::vector<Core::TaskCompletionSource<void>> _waiters;
  Core::Event<> _onStopped;
};

}  // namespace Brindlecove::Animation
