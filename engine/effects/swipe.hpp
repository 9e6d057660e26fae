// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/event.hpp"
#include "engine/core/math.hpp"

namespace Brindlecove::Effects {

enum class SwipeDirection { Left, Right, Up, Down };

struct Swipe {
  SwipeDirection direction = SwipeDirection::Left;
  Core::Vec2 start{};
  Core::Vec2 end{};
  float seconds = 0.0f;
};

// Turns one pointer's press, moves and release into a swipe: far enough
// (minDistance, in the units of the positions given, y up) and quick enough
// (maxSeconds), mostly along one axis (the dominant axis at least 1.5x the other).
class SwipeDetector {
 public:
  float minDistance = 80.0f;
  float maxSeconds = 0.6f;

  void PointerDown(Core::Vec2 position, double time) noexcept;
  void PointerMove(Core::Vec2 position, double time) noexcept;
  // The swipe the gesture made, if any; the gesture ends either way.
  [[nodiscard]] std::optional<Swipe> PointerUp(Core::Vec2 position, double time) noexcept;
  void Cancel() noexcept { _down = false; }
  [[nodiscard]] bool IsTracking() const noexcept { return _down; }

 private:
  Core::Vec2 _start{};
  double _startTime = 0.0;
  bool _down = false;
};

// A component that raises OnSwipe for the pointer events the input layer feeds it.
class SwipeEvents : public Core::Component {
 public:
  SwipeDetector detector;
  void PointerDown(Core::Vec2 position);
  void PointerMove(Core::Vec2 position);
  void PointerUp(Core::Vec2 position);
  [[nodiscard]] Core::Event<const Swipe&>& OnSwipe() noexcept { return _onSwipe; }

 protected:
  void OnDisable() override { detector.Cancel(); }

 private:
  Core::Event<const Swipe&> _onSwipe;
};

}  // namespace Brindlecove::Effects
