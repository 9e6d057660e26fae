// SPDX-License-Identifier: MIT
#include "engine/effects/swipe.hpp"

#include <cmath>

#include "engine/core/engine.hpp"

namespace Brindlecove::Effects {

void SwipeDetector::PointerDown(Core::Vec2 position, double time) noexcept {
  _start = position;
  _startTime = time;
  _down = true;
}

void SwipeDetector::PointerMove(Core::Vec2, double time) noexcept {
  // A gesture held past the limit is a drag, not a swipe.
  if (_down && time - _startTime > maxSeconds) _down = false;
}

std::optional<Swipe> SwipeDetector::PointerUp(Core::Vec2 position, double time) noexcept {
  if (!_down) return std::nullopt;
  _down = false;
  const double seconds = time - _startTime;
  // The limit is checked again because no move need arrive between the press and a late release. A
  // negative time means the clock values ran backwards.
  if (seconds > maxSeconds || seconds < 0.0) return std::nullopt;
  const Core::Vec2 d = position - _start;
  const float ax = std::fabs(d.x), ay = std::fabs(d.y);
  if (std::max(ax, ay) < minDistance) return std::nullopt;
  // A move of (100, 60) passes, since 100 is at least 90; (100, 80) is rejected, since neither
  // side reaches 1.5 times the other.
  if (ax < 1.5f * ay && ay < 1.5f * ax) return std::nullopt;  // diagonal: ambiguous
  Swipe swipe;
  swipe.start = _start;
  swipe.end = position;
  swipe.seconds = static_cast<float>(seconds);
  swipe.direction = ax > ay ? (d.x > 0 ? SwipeDirection::Right : SwipeDirection::Left)
                            : (d.y > 0 ? SwipeDirection::Up : SwipeDirection::Down);
  return swipe;
}

void SwipeEvents::PointerDown(Core::Vec2 position) {
  // Unscaled time keeps the limit in real seconds when the game is slowed or paused. A disabled
  // component starts no gesture.
  if (IsActiveAndEnabled()) detector.PointerDown(position, GetEngine().UnscaledTime());
}

void SwipeEvents::PointerMove(Core::Vec2 position) { detector.PointerMove(position, GetEngine().UnscaledTime()); }

void SwipeEvents::PointerUp(Core::Vec2 position) {
  if (!IsActiveAndEnabled()) return;
  // The detector has already ended the gesture here, so a listener may start another one.
  if (auto swipe = detector.PointerUp(position, GetEngine().UnscaledTime())) _onSwipe.Invoke(*swipe);
}

}  // namespace Brindlecove::Effects
