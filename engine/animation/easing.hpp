// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

namespace Brindlecove::Animation {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InExpo, OutExpo, InOutExpo,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// Eased progress for t in [0, 1] (t is clamped). Every curve maps 0 to 0 and
// 1 to 1; Back and Elastic overshoot in between.
[[nodiscard]] float Evaluate(Ease ease, float t) noexcept;

struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;   // slope arriving at this key
  float outTangent = 0.0f;  // slope leaving it
};

// A curve through keyframes with cubic Hermite segments (the tangents are
// slopes in value per second). Before the first key and after the last it
// holds their values.
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  [[nodiscard]] static AnimationCurve Constant(float t0, float t1, float value);
  [[nodiscard]] static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Flat tangents at both ends: starts and ends at rest.
  [[nodiscard]] static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  // Keeps keys sorted by time.
  void AddKey(Keyframe key);
  [[nodiscard]] float Evaluate(float time) const noexcept;
  [[nodiscard]] const std::vector<Keyframe>& Keys() const noexcept { return _keys; }
  [[nodiscard]] bool Empty() const noexcept { return _keys.empty(); }
  [[nodiscard]] float StartTime() const noexcept { return _keys.empty() ? 0.0f : _keys.front().time; }
  [[nodiscard]] float EndTime() const noexcept { return _keys.empty() ? 0.0f : _keys.back().time; }

 private:
  std::vector<Keyframe> _keys;
};

}  // namespace Brindlecove::Animation
