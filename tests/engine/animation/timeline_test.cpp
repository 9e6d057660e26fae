// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "animation_fixture.hpp"
#include "engine/animation/timeline.hpp"
#include "engine/core/transform.hpp"

namespace Brindlecove::Animation {
namespace {

// A cutscene: the camera pans over 2 s, a title shows from 0.5 s to 1.5 s,
// signals at 1 s and 2 s, and a volume curve.
class CutsceneTimeline : public Testing::AnimationTest {
 protected:
  // All four kinds of track share one 2 s span, and each leaves a trace a test can read: the
  // camera's x, the title's active flag, `fired` and `volume`.
  CutsceneTimeline() {
    auto pan = std::make_shared<AnimationClip>();
    pan->curves.push_back({"", AnimatedProperty::PositionX, AnimationCurve::Linear(0, 0, kPan, 10)});
    timeline = &engine.CreateObject("director").AddComponent<Timeline>();
    timeline->AddTrack<ClipTrack>(camera.GetHandle(), pan);
    timeline->AddTrack<ActivationTrack>(title.GetHandle(), 0.5f, 1.5f);
    auto& signals = timeline->AddTrack<SignalTrack>();
    signals.Add(1.0f, [this] { fired.push_back("music"); });
    // Placed on the last instant, so it shows that the end of the timeline still fires what lies
    // on it.
    signals.Add(kPan, [this] { fired.push_back("end"); });
    timeline->AddTrack<CurveTrack>(AnimationCurve::Linear(0, 1, kPan, 0), [this](float v) { volume = v; });
    stopped = timeline->OnStopped().Subscribe([this] { ++stops; });
    // Hidden from the start, so a title that shows was switched on by the activation track.
    title.SetActive(false);
  }
  static constexpr float kPan = 2.0f;
  Core::GameObject& camera = engine.CreateObject("camera");
  Core::GameObject& title = engine.CreateObject("title");
  Timeline* timeline = nullptr;
  std::vector<std::string> fired;
  // Outside the curve's range of 0 to 1, so a value never written can't pass for a real one.
  float volume = -1.0f;
  int stops = 0;
  Core::Subscription stopped;
};

TEST_F(CutsceneTimeline, PlaysEveryTrackOnTheClockAndStopsAtTheEnd) {
  // The duration comes from the tracks: the latest end among them is 2 s.
  EXPECT_FLOAT_EQ(timeline->Duration(), kPan);
  timeline->Play();
  struct Expect {
    double at;
    float x;
    bool titleShown;
    std::size_t signals;
  };
  double now = 0.0;
  // The times are absolute and Frames takes a length, hence the running `now`. Each is a multiple
  // of 0.25 s and so falls exactly on a frame; x is 5 * at, and the signal at 1 s already counts
  // on the frame that lands on it.
  for (const Expect e : {Expect{0.25, 1.25f, false, 0}, Expect{0.75, 3.75f, true, 0}, Expect{1.0, 5.0f, true, 1},
                         Expect{1.75, 8.75f, false, 1}}) {
    Frames(e.at - now);
    now = e.at;
    EXPECT_NEAR(camera.GetTransform().LocalPosition().x, e.x, 1e-3f) << "at " << e.at;
    EXPECT_EQ(title.ActiveSelf(), e.titleShown) << "at " << e.at;
    EXPECT_EQ(fired.size(), e.signals) << "at " << e.at;
    EXPECT_NEAR(volume, 1.0f - static_cast<float>(e.at) / kPan, 1e-3f);
    EXPECT_TRUE(timeline->IsPlaying());
  }
  // Runs to 2.25 s, past the end: x stays at 10, and the extra frames neither repeat a signal nor
  // report a second stop.
  Frames(0.5);
  EXPECT_EQ(timeline->State(), TimelineState::Stopped);
  EXPECT_FLOAT_EQ(camera.GetTransform().LocalPosition().x, 10.0f);
  EXPECT_EQ(fired, (std::vector<std::string>{"music", "end"}));
  EXPECT_EQ(stops, 1);
}

TEST_F(CutsceneTimeline, JumpToEndAppliesTheLastFrameWithoutFiringSkippedSignals) {
  timeline->Play();
  Frames(0.25);
  // Jumps from 0.25 s to 2 s. The state at the end is applied (the title's window closed at 1.5 s,
  // the volume is 0) and OnStopped is raised, but both signals in between stay silent.
  timeline->JumpToEnd();
  EXPECT_EQ(timeline->State(), TimelineState::Stopped);
  EXPECT_FLOAT_EQ(camera.GetTransform().LocalPosition().x, 10.0f);
  EXPECT_FALSE(title.ActiveSelf());
  EXPECT_FLOAT_EQ(volume, 0.0f);
  EXPECT_TRUE(fired.empty());
  EXPECT_EQ(stops, 1);
}

TEST_F(CutsceneTimeline, EvaluateAppliesATimeWithoutPlaying) {
  // Right on the music signal, to show that Evaluate poses the objects but fires nothing.
  timeline->SetTime(1.0f);
  timeline->Evaluate();
  EXPECT_FLOAT_EQ(camera.GetTransform().LocalPosition().x, 5.0f);
  EXPECT_TRUE(title.ActiveSelf());
  EXPECT_TRUE(fired.empty());
  Frames(0.5);
  EXPECT_FLOAT_EQ(camera.GetTransform().LocalPosition().x, 5.0f);  // not playing: nothing moves
}

TEST_F(CutsceneTimeline, PauseHoldsStopEndsAndPlayAsyncFinishesWithIt) {
  // The task follows the playback, not the clock: it stays pending through the pause and finishes
  // on Stop as well, not just at the natural end.
  Core::Task<void> task = timeline->PlayAsync();
  Frames(0.5);
  timeline->Pause();
  // These 0.5 s pass on the clock but not on the timeline, so after the next 0.25 s its time is
  // 0.75 and x is 3.75, though 1.25 s have gone by.
  Frames(0.5);
  EXPECT_NEAR(timeline->Time(), 0.5f, 1e-4f);
  timeline->Resume();
  Frames(0.25);
  EXPECT_NEAR(timeline->Time(), 0.75f, 1e-4f);
  EXPECT_FALSE(task.IsDone());
  timeline->Stop();
  Frames(kFrame);  // awaiters resume in the task phase
  EXPECT_TRUE(task.IsDone());
  EXPECT_EQ(stops, 1);
  EXPECT_NEAR(camera.GetTransform().LocalPosition().x, 3.75f, 1e-3f);  // stays where it stopped
}

TEST_F(CutsceneTimeline, LoopWrapsAndFiresSignalsEveryLap) {
  timeline->wrapMode = TimelineWrap::Loop;
  timeline->Play();
  // 4.5 s leaves the third lap at 0.5 s, so x is 2.5 and its music signal is still ahead. The end
  // signal lies on the wrap itself and must fire once a lap, neither skipped nor doubled.
  Frames(kPan * 2 + 0.5);  // laps end at 2 and 4; the music signal is at 1 and 3
  EXPECT_TRUE(timeline->IsPlaying());
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "music"), 2);
  EXPECT_EQ(std::count(fired.begin(), fired.end(), "end"), 2);
  EXPECT_NEAR(camera.GetTransform().LocalPosition().x, 2.5f, 1e-2f);
  // A wrap is not a stop, so OnStopped stays quiet while it loops.
  EXPECT_EQ(stops, 0);
}

}  // namespace
}  // namespace Brindlecove::Animation
