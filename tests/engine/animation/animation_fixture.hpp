// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Animation::Testing {

// An engine on a manual clock; frames of 1/64 s land exactly on quarter seconds.
class AnimationTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;
  void Frames(double seconds) {
    for (double t = 0.0; t + kFrame / 2 < seconds; t += kFrame) {
      clock.Advance(kFrame);
      engine.Tick();
    }
  }
  Core::ManualClock clock;
  Core::Engine engine{clock};
};

}  // namespace Brindlecove::Animation::Testing
