// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/easing.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Animation {

// What a curve drives on its object: the local transform, the colour of
// its renderer (sprite, shape, text), or whether it is active.
enum class AnimatedProperty {
  PositionX, PositionY, Rotation, ScaleX, ScaleY,
  ColorR, ColorG, ColorB, ColorA,
  Active,  // active while the value is at least 0.5
};

struct CurveBinding {
  std::string path;  // "" for the animated object itself, "a/b" for a descendant
  AnimatedProperty property = AnimatedProperty::PositionX;
  AnimationCurve curve;
};

// A named call at a point of the clip, delivered to the player's event handler.
struct ClipEvent {
  float time = 0.0f;
  std::string function;
};

// Keyframed values over time, applied to an object tree by Sample().
struct AnimationClip {
  std::string name;
  float length = 0.0f;  // 0: the end of the longest curve
  bool loop = false;
  std::vector<CurveBinding> curves;
  std::vector<ClipEvent> events;

  [[nodiscard]] float Length() const noexcept;
  // Sets every bound property of `root`'s tree to its value at `time`
  // (missing paths and components are skipped).
  void Sample(Core::GameObject& root, float time) const;
  // Calls `fire` for events with from < time <= to (from < 0 includes time 0).
  void FireEvents(float from, float to, const std::function<void(const std::string&)>& fire) const;
};

}  // namespace Brindlecove::Animation
