// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>

#include "engine/animation/easing.hpp"

namespace Brindlecove::Animation {
namespace {

// Linear and the In, Out and InOut forms of eight families, 25 in all. The list is kept by hand:
// an Ease left out of it is not run through EveryEase.
constexpr Ease kAll[] = {Ease::Linear,    Ease::InSine,     Ease::OutSine,   Ease::InOutSine,  Ease::InQuad,
                         Ease::OutQuad,   Ease::InOutQuad,  Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,
                         Ease::InQuart,   Ease::OutQuart,   Ease::InOutQuart, Ease::InExpo,    Ease::OutExpo,
                         Ease::InOutExpo, Ease::InBack,     Ease::OutBack,   Ease::InOutBack,  Ease::InElastic,
                         Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce, Ease::InOutBounce};

class EveryEase : public ::testing::TestWithParam<Ease> {};

TEST_P(EveryEase, StartsAtZeroEndsAtOneAndClampsOutside) {
  const Ease e = GetParam();
  EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 1e-3f);
  EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 1e-3f);
  // Compared with the ease's own end values, not with 0 and 1, since the ends are only required to
  // be within 1e-3.
  EXPECT_FLOAT_EQ(Evaluate(e, -3.0f), Evaluate(e, 0.0f));
  EXPECT_FLOAT_EQ(Evaluate(e, 9.0f), Evaluate(e, 1.0f));
  // Adding 0.05f rounds, so the loop may or may not reach 1 itself; the checks above cover the
  // ends.
  for (float t = 0.0f; t <= 1.0f; t += 0.05f) EXPECT_TRUE(std::isfinite(Evaluate(e, t)));
}

INSTANTIATE_TEST_SUITE_P(All, EveryEase, ::testing::ValuesIn(kAll));

// The mirror turns the curve by half a turn: Out(t) = 1 - In(1 - t). With t squared for InQuad,
// Out(0.25) = 1 - 0.75 * 0.75 = 0.4375.
TEST(Easing, OutIsTheMirrorOfInAndInOutIsHalfOfEachAtTheMiddle) {
  const std::pair<Ease, Ease> pairs[] = {{Ease::InQuad, Ease::OutQuad}, {Ease::InCubic, Ease::OutCubic},
                                         {Ease::InSine, Ease::OutSine}, {Ease::InBack, Ease::OutBack},
                                         {Ease::InBounce, Ease::OutBounce}, {Ease::InExpo, Ease::OutExpo}};
  for (auto [in, out] : pairs) {
    // Steps of 0.125 are exact in binary, so 1 - t is exact as well and both ends are among the
    // nine points.
    for (float t = 0.0f; t <= 1.0f; t += 0.125f) EXPECT_NEAR(Evaluate(out, t), 1.0f - Evaluate(in, 1.0f - t), 1e-4f);
  }
  for (Ease e : {Ease::InOutQuad, Ease::InOutCubic, Ease::InOutSine, Ease::InOutBack, Ease::InOutBounce}) {
    EXPECT_NEAR(Evaluate(e, 0.5f), 0.5f, 1e-4f);
  }
  // Back overshoots: below 0 early for In, above 1 late for Out.
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);
}

TEST(AnimationCurve, LinearAndEaseInOutPassThroughTheirKeys) {
  // From (1, 10) to (3, 30) the slope is 10 and the line passes through the origin, so the value
  // is simply 10 * t. Starting at 1 instead of 0 also shows that the start time is subtracted.
  const AnimationCurve line = AnimationCurve::Linear(1.0f, 10.0f, 3.0f, 30.0f);
  for (float t = 1.0f; t <= 3.0f; t += 0.25f) EXPECT_NEAR(line.Evaluate(t), 10.0f * t, 1e-3f);
  EXPECT_FLOAT_EQ(line.Evaluate(0.0f), 10.0f);  // holds before the first key
  EXPECT_FLOAT_EQ(line.Evaluate(5.0f), 30.0f);  // and after the last

  const AnimationCurve smooth = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 4.0f);
  EXPECT_NEAR(smooth.Evaluate(1.0f), 2.0f, 1e-4f);
  // Flat at both ends: the first and last small steps move much less than the middle one.
  const float start = smooth.Evaluate(0.1f) - smooth.Evaluate(0.0f);
  // The same width of 0.1 as the first step, so the two rises compare directly. A cubic flat at
  // both ends rises about 0.03 at the start and 0.30 here, well clear of the factor of 5.
  const float middle = smooth.Evaluate(1.05f) - smooth.Evaluate(0.95f);
  EXPECT_LT(start, middle / 5);
}

TEST(AnimationCurve, KeysAddedOutOfOrderAreSorted) {
  // The constructor gets its keys in reverse and AddKey one that belongs between them, so both
  // ways in must sort. The slopes of 10 match the line through the keys, which makes the value at
  // 1.5 exactly 15.
  AnimationCurve curve({{2.0f, 20.0f, 10, 10}, {0.0f, 0.0f, 10, 10}});
  curve.AddKey({1.0f, 10.0f, 10, 10});
  ASSERT_EQ(curve.Keys().size(), 3u);
  EXPECT_FLOAT_EQ(curve.StartTime(), 0.0f);
  EXPECT_FLOAT_EQ(curve.EndTime(), 2.0f);
  EXPECT_NEAR(curve.Evaluate(1.5f), 15.0f, 1e-3f);
  // A curve without keys gives 0 instead of reading a key that isn't there.
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
}

}  // namespace
}  // namespace Brindlecove::Animation
