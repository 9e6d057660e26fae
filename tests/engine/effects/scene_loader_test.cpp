// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "effects_fixture.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/scene_loader.hpp"
#include "engine/effects/swipe.hpp"

namespace Brindlecove::Effects {
namespace {

using Testing::EffectsTest;

// Checks scene changes behind a fading cover, and the recognition of swipes. The fixture registers
// named scene builders and a loader; tests start a load, then tick the engine while sampling how
// much of the screen is covered. Loads advance with frames, so a returned task needs ticks before
// it is done. Swipes are tested twice: a table drives a bare detector with explicit times, and a
// last test sends pointer calls through a component on a game object.
class SceneLoaderTest : public EffectsTest {
 protected:
  // Menu is loaded first so that a later load has an old scene to replace. The loader's object is
  // kept alive because the tests still read its coverage after menu-root is gone.
  SceneLoaderTest() {
    engine.Scenes().Register("Menu", [](Core::Scene& s) { s.CreateObject("menu-root"); });
    engine.Scenes().Register("Level", [](Core::Scene& s) { s.CreateObject("level-root"); });
    engine.Scenes().Register("Broken", [](Core::Scene&) { throw std::runtime_error("bad scene data"); });
    engine.Scenes().LoadScene("Menu");
    auto& holder = engine.CreateObject("loader");
    holder.KeepAlive();
    loader = &holder.AddComponent<SceneLoader>();
    loader->fadeInSeconds = 0.25f;
    loader->fadeOutSeconds = 0.5f;
  }
  SceneLoader* loader = nullptr;
};

TEST_F(SceneLoaderTest, CoversTheScreenLoadsThenUncovers) {
  std::vector<std::string> seen;
  auto covered = loader->OnCovered().Subscribe([&](const std::string& name) {
    // Covered while the old scene is still there.
    seen.push_back("covered " + name + (engine.FindObject("menu-root") ? " over menu" : ""));
  });
  auto loaded = loader->OnLoaded().Subscribe([&](const std::string& name) { seen.push_back("loaded " + name); });
  Core::Task<void> task = loader->LoadAsync("Level");
  EXPECT_TRUE(loader->IsLoading());
  EXPECT_THROW((void)loader->LoadAsync("Level"), std::logic_error);

  float peak = 0.0f, previous = 0.0f;
  bool rising = true;
  while (!task.IsDone() && elapsed < 5.0) {
    // Runs exactly one frame, since RunUntil compares with half a frame of slack. The 5 second
    // limit ends the loop if the task never finishes.
    RunUntil(elapsed + kFrame);
    const float c = loader->Coverage();
    // The first drop ends the rising part for good; from then on each sample is held to the one
    // before.
    if (rising && c < previous) rising = false;
    if (!rising) {
      EXPECT_LE(c, previous + 1e-6f) << "the fade out never rises again";
    }
    peak = std::max(peak, c);
    previous = c;
  }
  ASSERT_TRUE(task.IsDone());
  EXPECT_FLOAT_EQ(peak, 1.0f);
  EXPECT_FLOAT_EQ(loader->Coverage(), 0.0f);
  EXPECT_FALSE(loader->IsLoading());
  EXPECT_EQ(seen, (std::vector<std::string>{"covered Level over menu", "loaded Level"}));
  EXPECT_NE(engine.FindObject("level-root"), nullptr);
  EXPECT_EQ(engine.FindObject("menu-root"), nullptr);
  // The fades took about their settings (plus a frame each way and the load frame).
  EXPECT_GE(elapsed, 0.75);
  EXPECT_LE(elapsed, 0.75 + 5 * kFrame);
}

// An unknown name throws from the call itself, before loading begins, while a builder that throws
// shows up later as a faulted task. Two seconds leave ample time for both fades, 0.75 s together.
TEST_F(SceneLoaderTest, UnknownScenesAreRefusedAndFailingBuildersDoNotLeaveTheScreenCovered) {
  EXPECT_THROW((void)loader->LoadAsync("Nowhere"), std::invalid_argument);
  EXPECT_FALSE(loader->IsLoading());
  Core::Task<void> task = loader->LoadAsync("Broken");
  RunUntil(2.0);
  ASSERT_TRUE(task.IsDone());
  EXPECT_TRUE(task.IsFaulted());
  EXPECT_FLOAT_EQ(loader->Coverage(), 0.0f);
  EXPECT_FALSE(loader->IsLoading());
}

struct SwipeCase {
  Core::Vec2 from, to;
  double seconds;
  std::optional<SwipeDirection> expected;
};

class SwipeGestures : public ::testing::TestWithParam<SwipeCase> {};

TEST_P(SwipeGestures, AreClassifiedByDistanceTimeAndAxis) {
  const SwipeCase& c = GetParam();
  SwipeDetector detector;
  detector.minDistance = 100;
  detector.maxSeconds = 0.5f;
  detector.PointerDown(c.from, 10.0);
  detector.PointerMove((c.from + c.to) * 0.5f, 10.0 + c.seconds / 2);
  const auto swipe = detector.PointerUp(c.to, 10.0 + c.seconds);
  // This must stop the test on a mismatch, because the block below dereferences the expected
  // direction.
  ASSERT_EQ(swipe.has_value(), c.expected.has_value());
  if (swipe) {
    EXPECT_EQ(swipe->direction, *c.expected);
    EXPECT_EQ(swipe->start, c.from);
    EXPECT_FLOAT_EQ(swipe->seconds, static_cast<float>(c.seconds));
  }
  EXPECT_FALSE(detector.IsTracking());
  EXPECT_FALSE(detector.PointerUp(c.to, 11.0).has_value());  // no second swipe without a press
}

// The limits are 100 units and 0.5 s. A drop of 101 just passes, while (150, 140) is long and
// quick enough but has no clear main axis.
INSTANTIATE_TEST_SUITE_P(
    Table, SwipeGestures,
    ::testing::Values(SwipeCase{{0, 0}, {150, 10}, 0.2, SwipeDirection::Right},
                      SwipeCase{{0, 0}, {-150, 30}, 0.2, SwipeDirection::Left},
                      SwipeCase{{0, 0}, {20, 200}, 0.3, SwipeDirection::Up},  // y up
                      SwipeCase{{0, 0}, {0, -101}, 0.1, SwipeDirection::Down},
                      SwipeCase{{0, 0}, {60, 0}, 0.1, std::nullopt},            // too short
                      SwipeCase{{0, 0}, {300, 0}, 0.8, std::nullopt},           // too slow: a drag
                      SwipeCase{{0, 0}, {150, 140}, 0.2, std::nullopt}));       // diagonal

TEST_F(EffectsTest, SwipeEventsRaiseOnlyWhileActive) {
  auto& object = engine.CreateObject("swiper");
  auto& swipes = object.AddComponent<SwipeEvents>();
  swipes.detector.minDistance = 1.0f;
  std::vector<SwipeDirection> got;
  auto sub = swipes.OnSwipe().Subscribe([&](const Swipe& s) { got.push_back(s.direction); });
  swipes.PointerDown({0, 0});
  Frame();
  swipes.PointerUp({-3, 0});
  swipes.PointerDown({0, 0});
  object.SetActive(false);  // a gesture cut short by deactivation is dropped
  object.SetActive(true);
  // This release is 3 units right of the dropped press, over the minimum of 1, so a press that
  // survived deactivation would add a Right to the list.
  swipes.PointerUp({3, 0});
  EXPECT_EQ(got, std::vector<SwipeDirection>{SwipeDirection::Left});
}

}  // namespace
}  // namespace Brindlecove::Effects
