// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "effects_fixture.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/transform.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace Brindlecove::Effects {
namespace {

using Testing::EffectsTest;
using Animation::Ease;

// Plays effect sequences against a simulated clock and checks the values they drive, first through
// a table of entry kinds and then through single tests of timing, lookup, stopping, awaiting and
// reduced motion. A table row adds its entries to the sequence in EntryWorld, returns a probe for
// the driven value and states what the probe should read at a given time. One parameterised test
// builds the row, calls Play and compares at each listed time. Sounds and rumbles end up in
// recording ports, where the tests count and inspect them.
struct EntryWorld {
  Core::Engine& engine;
  EffectSequence& sequence;
  Testing::RecordingPorts& ports;
  Core::GameObject& target;
};

// Builds one kind of entry and returns a probe reading the value it drives.
struct EntryCase {
  const char* name;
  std::function<std::function<float()>(EntryWorld&)> build;
  std::function<float(double)> expected;  // the probe's value at a time after Play
  std::vector<double> times;
  bool upperBound = false;  // expected() bounds the value instead of giving it
};

// The start value differs from an untouched position of 0 and an untouched scale of 1, so a tween
// that never began cannot pass for one at its start.
constexpr float kFrom = 2.0f, kTo = 6.0f, kSeconds = 0.5f;
float LinearAt(double t, float delay = 0.0f) {
  const double p = std::clamp((t - delay) / kSeconds, 0.0, 1.0);
  return kFrom + (kTo - kFrom) * static_cast<float>(p);
}

std::vector<EntryCase> EntryCases() {
  // These times are exact in binary, so comparisons such as t < 0.25 switch exactly at the listed
  // time. The last one lies beyond the end of the longest row, 0.25 + 0.5 = 0.75, so every
  // sequence must have finished by then.
  const std::vector<double> times{0.0, 0.125, 0.25, 0.5, 0.75, 1.0};
  return {
      {"PositionTowardsPoint",
       [](EntryWorld& w) {
         auto& e = w.sequence.Add<PositionTween>();
         e.target = w.target.GetHandle();
         e.from = Core::Vec2{kFrom, 0};
         e.SetDestination(Core::Vec2{kTo, 0});
         e.duration = kSeconds;
         e.ease = Ease::Linear;
         // The capture binds to the object itself and not to the EntryWorld, so the probe depends
         // only on the target staying alive.
         return std::function<float()>([&t = w.target] { return t.GetTransform().Position().x; });
       },
       [](double t) { return LinearAt(t); }, times},
      {"PositionTowardsObject",
       [](EntryWorld& w) {
         auto& goal = w.engine.CreateObject("goal");
         goal.GetTransform().SetPosition({0, kTo});
         // The entry below is given no start, so it begins where the object stands. Placing the
         // object at kFrom makes the same line from 2 to 6 apply.
         w.target.GetTransform().SetPosition({0, kFrom});
         auto& e = w.sequence.Add<PositionTween>();
         e.target = w.target.GetHandle();
         e.SetDestination(goal.GetHandle());
         e.duration = kSeconds;
         e.ease = Ease::Linear;
         return std::function<float()>([&t = w.target] { return t.GetTransform().Position().y; });
       },
       [](double t) { return LinearAt(t); }, times},
      {"RotationAngles",
       [](EntryWorld& w) {
         auto& e = w.sequence.Add<RotationTween>();
         e.target = w.target.GetHandle();
         // Runs from 20 to 60, and the probe divides by ten: at 0.25 seconds an angle of 40 reads
         // as 4, which lets the row share LinearAt.
         e.SetAngles(kFrom * 10, kTo * 10);
         e.duration = kSeconds;
         e.ease = Ease::Linear;
         return std::function<float()>([&t = w.target] { return t.GetTransform().LocalRotation() / 10; });
       },
       [](double t) { return LinearAt(t); }, times},
      {"ScaleAfterDelay",
       [](EntryWorld& w) {
         auto& e = w.sequence.Add<ScaleTween>();
         e.target = w.target.GetHandle();
         e.from = Core::Vec2{kFrom, kFrom};
         e.to = {kTo, kTo};
         e.delay = 0.25f;
         e.duration = kSeconds;
         e.ease = Ease::Linear;
         return std::function<float()>([&t = w.target] { return t.GetTransform().LocalScale().x; });
       },
       // Before its delay the entry has not touched the object (scale 1).
       [](double t) { return t < 0.25 ? 1.0f : LinearAt(t, 0.25f); }, times},
      {"AlphaFade",
       [](EntryWorld& w) {
         auto& sprite = w.target.AddComponent<Render::SpriteRenderer>();
         auto& e = w.sequence.Add<ColorFade>();
         e.target = Core::Handle<Render::RendererComponent>(&sprite);
         // A tenth of the shared values, 0.2 to 0.6, keeps the alpha between 0 and 1; the probe
         // multiplies by ten again. No ease is set, and the row still expects a straight line.
         e.fromAlpha = kFrom / 10;
         e.toAlpha = kTo / 10;
         e.duration = kSeconds;
         return std::function<float()>([&sprite] { return sprite.GetAlpha() * 10; });
       },
       [](double t) { return LinearAt(t); }, times},
      {"ColourFade",
       [](EntryWorld& w) {
         auto& sprite = w.target.AddComponent<Render::SpriteRenderer>();
         auto& e = w.sequence.Add<ColorFade>();
         e.target = Core::Handle<Render::RendererComponent>(&sprite);
         // Switches the entry from fading alpha, which the row above gets without setting a mode,
         // to fading the whole colour.
         e.mode = ColorFade::Mode::Color;
         e.fromColor = Core::Color{kFrom / 10, 0, 0, 1};
         e.toColor = Core::Color{kTo / 10, 0, 0, 1};
         e.duration = kSeconds;
         return std::function<float()>([&sprite] { return sprite.GetColor().r * 10; });
       },
       [](double t) { return LinearAt(t); }, times},
      {"WaitHoldsTheNextEntry",
       [](EntryWorld& w) {
         // The wait holds back the entry behind it, so the target stays at 0 until 0.25 seconds.
         // At exactly that time the tween has begun and its start value of 2 must show.
         w.sequence.Add<WaitEffect>(0.25f);
         auto& e = w.sequence.Add<PositionTween>();
         e.target = w.target.GetHandle();
         e.from = Core::Vec2{kFrom, 0};
         e.SetDestination(Core::Vec2{kTo, 0});
         e.duration = kSeconds;
         e.ease = Ease::Linear;
         return std::function<float()>([&t = w.target] { return t.GetTransform().Position().x; });
       },
       [](double t) { return t < 0.25 ? 0.0f : LinearAt(t, 0.25f); }, times},
      {"SetActiveAfterDelay",
       [](EntryWorld& w) {
         // Starts switched off so that the change can be seen. The sequence sits on another
         // object, so it does not depend on the target being active.
         w.target.SetActive(false);
         auto& e = w.sequence.Add<SetActiveEffect>();
         e.target = w.target.GetHandle();
         e.active = true;
         e.delay = 0.5f;
         return std::function<float()>([&t = w.target] { return t.ActiveSelf() ? 1.0f : 0.0f; });
       },
       [](double t) { return t >= 0.5 ? 1.0f : 0.0f; }, times},
      {"EventCountsOnce",
       [](EntryWorld& w) {
         // Shared by the handler and the probe, both of which are used after this function has
         // returned.
         auto counter = std::make_shared<int>(0);
         auto& e = w.sequence.Add<EventEffect>();
         e.delay = 0.25f;
         // The handler must stay subscribed after this statement ends, which is why the
         // subscription is released and not left to the temporary.
         e.onPlay.Subscribe([counter] { ++*counter; }).Release();
         return std::function<float()>([counter] { return static_cast<float>(*counter); });
       },
       [](double t) { return t >= 0.25 ? 1.0f : 0.0f; }, times},
      {"SoundStartsAtItsTurn",
       [](EntryWorld& w) {
         w.sequence.Add<WaitEffect>(0.125f);
         w.sequence.Add<SoundEffect>().clip = "knock";
         // Counts calls, so a sound started twice fails the row just as one that starts late does.
         return std::function<float()>([&p = w.ports] { return static_cast<float>(p.played.size()); });
       },
       [](double t) { return t >= 0.125 ? 1.0f : 0.0f; }, times},
      {"HapticsRumbles",
       [](EntryWorld& w) {
         auto& e = w.sequence.Add<HapticsEffect>();
         // Nothing else is in this sequence, so it has to stay alive through 0.75 seconds of delay
         // alone.
         e.delay = 0.75f;
         return std::function<float()>([&p = w.ports] { return static_cast<float>(p.rumbles.size()); });
       },
       [](double t) { return t >= 0.75 ? 1.0f : 0.0f; }, times},
      {"ShakeDiesAwayAndReturns",
       [](EntryWorld& w) {
         w.target.GetTransform().SetLocalPosition({kFrom, 0});
         auto& e = w.sequence.Add<ShakeEffect>();
         e.target = w.target.GetHandle();
         e.amplitude = {0.5f, 0.5f};
         e.duration = kSeconds;
         return std::function<float()>([&t = w.target] {
           // Distance from the rest point, bounded by the decaying amplitude.
           return (t.GetTransform().LocalPosition() - Core::Vec2{kFrom, 0}).Length();
         });
       },
       [](double t) {
         // The furthest point is the corner of a 0.5 by 0.5 offset, about 0.707 away, shrinking in
         // proportion to the time left. At 0.25 seconds the bound is about 0.354; from 0.5 on it
         // is 0, so the object must be back at its rest point.
         const double left = std::max(0.0, 1.0 - t / kSeconds);
         return static_cast<float>(0.5 * std::sqrt(2.0) * left);
       },
       times, true},
  };
}

class EffectEntries : public EffectsTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(EffectEntries, DriveTheirValueOnTheClock) {
  const EntryCase& c = GetParam();
  auto& host = engine.CreateObject("effects");
  auto& sequence = host.AddComponent<EffectSequence>();
  auto& target = engine.CreateObject("target");
  EntryWorld world{engine, sequence, ports, target};
  auto probe = c.build(world);
  sequence.Play();
  // The expected values count from Play, while RunUntil takes points on the clock, so the clock is
  // reset between the two.
  Rewind();
  for (double t : c.times) {
    RunUntil(t);
    // A shake has no single right value at a given time, so its row only limits the distance, with
    // a little slack for rounding.
    if (c.upperBound) {
      EXPECT_LE(probe(), c.expected(t) + 1e-4f) << c.name << " at " << t;
    } else {
      EXPECT_NEAR(probe(), c.expected(t), 1e-3f) << c.name << " at " << t;
    }
  }
  EXPECT_FALSE(sequence.IsPlaying()) << c.name << " still playing after every entry ended";
}

// The row names become test names, so a new row needs a unique one without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(Table, EffectEntries, ::testing::ValuesIn(EntryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The members are initialised after the base class, so engine already exists when they create
// their objects, and the effects object comes before the target.
class EffectSequenceTest : public EffectsTest {
 protected:
  EffectSequence& sequence = engine.CreateObject("effects").AddComponent<EffectSequence>();
  Core::GameObject& target = engine.CreateObject("target");
};

TEST_F(EffectSequenceTest, DurationMultiplierStretchesDelaysWaitsAndTweens) {
  sequence.Add<WaitEffect>(0.25f);
  auto& move = sequence.Add<PositionTween>();
  move.target = target.GetHandle();
  move.from = Core::Vec2{0, 0};
  move.SetDestination(Core::Vec2{8, 0});
  move.duration = 0.5f;
  move.ease = Ease::Linear;
  // The plain length is 0.25 + 0.5 = 0.75 seconds and the doubled one 1.5. The wait then ends at
  // 0.5 and the tween runs to 1.5, so at 1.0 it is halfway to 8.
  const float plain = sequence.TotalDuration();
  sequence.durationMultiplier = 2.0f;
  EXPECT_FLOAT_EQ(sequence.TotalDuration(), plain * 2);
  sequence.Play();
  RunUntil(0.5);  // the doubled wait just ended
  EXPECT_NEAR(target.GetTransform().Position().x, 0.0f, 1e-4f);
  RunUntil(1.0);  // half of the doubled tween
  EXPECT_NEAR(target.GetTransform().Position().x, 4.0f, 1e-3f);
  RunUntil(1.5);
  EXPECT_FALSE(sequence.IsPlaying());
}

TEST_F(EffectSequenceTest, EntriesChangedBeforePlayingTakeEffect) {
  auto& sound = sequence.Add<SoundEffect>();
  sound.clip = "old";
  auto& turn = sequence.Add<RotationTween>();
  turn.target = target.GetHandle();
  turn.duration = 0.25f;
  auto& move = sequence.Add<PositionTween>();
  move.target = target.GetHandle();
  move.duration = 0.25f;
  auto& goal = engine.CreateObject("goal");
  goal.GetTransform().SetPosition({-3, 5});

  // What game code does: find the entries by type and change them.
  sequence.Find<SoundEffect>()->SetClip("new");
  // The index counts entries of every type in the order they were added: the sound is 0, the
  // rotation 1 and the move 2.
  sequence.Get<RotationTween>(1)->SetAngles(10, 100);
  sequence.Find<PositionTween>()->SetDestination(goal.GetHandle());
  EXPECT_EQ(sequence.Get<SoundEffect>(1), nullptr);  // wrong type at that index

  sequence.Play();
  // Half a second is enough for both quarter-second tweens, even one after the other.
  RunUntil(0.5);
  ASSERT_EQ(ports.played.size(), 1u);
  EXPECT_EQ(ports.played[0].clip, "new");
  EXPECT_FLOAT_EQ(target.GetTransform().LocalRotation(), 100.0f);
  // Compared exactly: a finished tween must land on its goal and not merely near it.
  EXPECT_EQ(target.GetTransform().Position(), goal.GetTransform().Position());
}

TEST_F(EffectSequenceTest, PlayAtPassesPositionAndClampedIntensity) {
  auto& sound = sequence.Add<SoundEffect>();
  sound.clip = "splash";
  sound.volume = 0.8f;
  auto& rumble = sequence.Add<HapticsEffect>();
  rumble.lowFrequency = 1.0f;
  sequence.PlayAt({3, 4}, 0.5f);
  // No frame has run since PlayAt, so an entry without a delay has to begin inside the call.
  ASSERT_EQ(ports.played.size(), 1u);
  ASSERT_TRUE(ports.played[0].position.has_value());
  EXPECT_EQ(*ports.played[0].position, (Core::Vec2{3, 4}));
  // The intensity scales each entry's own strength: the volume becomes 0.8 * 0.5 = 0.4 and the low
  // rumble 1.0 * 0.5 = 0.5.
  EXPECT_FLOAT_EQ(ports.played[0].volume, 0.8f * 0.5f);
  EXPECT_FLOAT_EQ(ports.rumbles.at(0).low, 0.5f);
  sequence.Play(std::nullopt, 7.0f);  // out of range: treated as full strength
  EXPECT_FLOAT_EQ(ports.played.back().volume, 0.8f);
  EXPECT_FALSE(ports.played.back().position.has_value());
}

// With reduced motion asked for, a shake plays its time but moves nothing.
TEST_F(EffectSequenceTest, ReducedMotionKeepsAShakenObjectStill) {
  auto& shake = sequence.Add<ShakeEffect>();
  shake.target = target.GetHandle();
  shake.duration = 1.0f;
  // A rest point away from the origin also catches a shake that would put the object back at zero.
  target.GetTransform().SetLocalPosition({1, 1});
  SetReducedMotion(true);
  sequence.Play();
  for (const double t : {0.1, 0.25, 0.5, 0.8}) {
    RunUntil(t);
    EXPECT_EQ(target.GetTransform().LocalPosition(), (Core::Vec2{1, 1})) << t;
  }
  // Goes past the one-second shake before playing again, so the second play starts afresh at 1.2
  // and is 0.25 seconds in when checked at 1.45.
  RunUntil(1.2);
  SetReducedMotion(false);
  sequence.Play();
  RunUntil(1.45);
  EXPECT_NE(target.GetTransform().LocalPosition(), (Core::Vec2{1, 1})) << "shakes come back when motion is allowed";
}

// With reduced motion asked for, a pop takes its end size at once.
TEST_F(EffectSequenceTest, ReducedMotionSkipsAPopToItsEndSize) {
  auto& pop = sequence.Add<ScaleTween>();
  pop.target = target.GetHandle();
  pop.from = Core::Vec2{1.5f, 1.5f};
  pop.to = {1, 1};
  pop.duration = 1.0f;
  SetReducedMotion(true);
  sequence.Play();
  RunUntil(0.1);
  EXPECT_EQ(target.GetTransform().LocalScale(), (Core::Vec2{1, 1}));
  SetReducedMotion(false);
  // The first play is over by 1.2. The second is then read 0.1 seconds after its start, when a pop
  // from 1.5 down to 1 must still be clearly larger than its end size.
  RunUntil(1.2);
  sequence.Play();
  RunUntil(1.3);
  EXPECT_GT(target.GetTransform().LocalScale().x, 1.05f) << "pops come back when motion is allowed";
}

TEST_F(EffectSequenceTest, StopHaltsRunningEntriesAndPendingOnesNeverStart) {
  auto& sound = sequence.Add<SoundEffect>();
  sound.clip = "alarm";
  auto& shake = sequence.Add<ShakeEffect>();
  shake.target = target.GetHandle();
  shake.duration = 1.0f;
  auto& later = sequence.Add<SetActiveEffect>();
  later.target = target.GetHandle();
  later.active = false;
  later.delay = 0.5f;
  target.GetTransform().SetLocalPosition({1, 1});
  bool completed = false;
  auto sub = sequence.OnComplete().Subscribe([&] { completed = true; });

  Core::Task<void> waiting = sequence.PlayAsync();
  RunUntil(0.25);
  // Shows that the shake really moved the object; otherwise the check after Stop that it is back
  // at its rest point would prove nothing.
  EXPECT_NE(target.GetTransform().LocalPosition(), (Core::Vec2{1, 1}));
  sequence.Stop();
  EXPECT_FALSE(sequence.IsPlaying());
  // Stopping also silences sounds already started: the port must receive the id of the one sound
  // played here.
  EXPECT_EQ(ports.stopped, std::vector<SoundId>{1});
  EXPECT_EQ(target.GetTransform().LocalPosition(), (Core::Vec2{1, 1}));  // the shake put it back
  // Runs well past the 0.5 second delay of the last entry, so it would have switched the target
  // off had it still been pending.
  RunUntil(1.0);
  EXPECT_TRUE(target.ActiveSelf());   // the delayed entry never ran
  EXPECT_FALSE(completed);            // stopping is not completing
  EXPECT_TRUE(waiting.IsDone());      // but whoever awaited it goes on
}

TEST_F(EffectSequenceTest, AwaitingFinishesWhenTheLastEntryEnds) {
  sequence.Add<WaitEffect>(0.5f);
  Core::Task<void> task = sequence.PlayAsync();
  EXPECT_FLOAT_EQ(sequence.TotalDuration(), 0.5f);
  RunUntil(0.375);
  EXPECT_FALSE(task.IsDone());
  // A little past the end at 0.5, which leaves the awaiting task time to resume.
  RunUntil(0.5625);
  EXPECT_TRUE(task.IsDone());

  // The same from a timed sequence of a component.
  struct Waiter : Core::Component {
    EffectSequence* effects = nullptr;
    int stage = 0;
    Core::Sequence Run() {
      stage = 1;
      // Suspends Run until the effects have ended, so stage tells which side of the wait it is on.
      co_await effects->PlayAndWait();
      stage = 2;
    }
  };
  auto& waiter = engine.CreateObject("waiter").AddComponent<Waiter>();
  waiter.effects = &sequence;
  waiter.StartSequence(waiter.Run());
  // StartSequence runs the body up to its first wait before it returns, so stage is 1 without a
  // frame.
  EXPECT_EQ(waiter.stage, 1);
  // The second play began at 0.5625 and lasts 0.5 seconds, to 1.0625: the waiter must still be
  // waiting at 0.875 and have gone on by 1.125.
  RunUntil(0.875);
  EXPECT_EQ(waiter.stage, 1);
  RunUntil(1.125);
  EXPECT_EQ(waiter.stage, 2);
}

TEST_F(EffectSequenceTest, AnimatorEntrySetsTriggersAndBools) {
  auto& animator = target.AddComponent<Animation::Animator>();
  animator.AddState({"Closed", nullptr, 1.0f}, true);
  animator.AddState({"Open", nullptr, 1.0f});
  animator.AddTrigger("Open");
  animator.AddBool("Lit");
  animator.AddTransition({"Closed", "Open", {{Animation::AnimatorCondition::Kind::Trigger, "Open"}}});
  Frame();
  auto& trigger = sequence.Add<AnimatorEffect>();
  trigger.animator = Core::Handle<Animation::Animator>(&animator);
  trigger.parameter = "Open";
  auto& lit = sequence.Add<AnimatorEffect>();
  lit.animator = Core::Handle<Animation::Animator>(&animator);
  lit.parameter = "Lit";
  // Giving a value makes the entry set a bool; the entry above leaves it unset and fires its
  // parameter as a trigger.
  lit.boolValue = true;
  sequence.Play();
  // Read without a frame in between, so the trigger must already have moved the animator from
  // Closed to Open when Play returns.
  EXPECT_TRUE(animator.IsInState("Open"));
  EXPECT_TRUE(animator.GetBool("Lit"));
}

// The extension point: the game's own entry types ride in the same list.
class SwitchEffect final : public Effect {
 public:
  int index = 0;
  // Borrowed from the test. Begin writes through it without a null check, so it must be set before
  // the entry plays.
  std::vector<int>* shown = nullptr;
  void SetIndex(int i) { index = i; }
  void Begin(const EffectPlayContext&) override { shown->push_back(index); }
};

TEST_F(EffectSequenceTest, GameEntryTypesAreFoundChangedAndPlayed) {
  std::vector<int> shown;
  auto& first = sequence.Add<SwitchEffect>();
  first.label = "lamp";
  first.shown = &shown;
  sequence.Add<WaitEffect>(0.25f);
  auto& second = sequence.Add<SwitchEffect>();
  second.label = "dial";
  second.shown = &shown;
  // Both entries have the same type, so only the label tells them apart. They are changed in the
  // opposite order to show that lookup does not follow the list.
  sequence.Find<SwitchEffect>("dial")->SetIndex(3);
  sequence.Find<SwitchEffect>("lamp")->SetIndex(1);
  sequence.Play();
  // The first entry begins inside Play, while the second is held back by the wait until 0.25
  // seconds.
  EXPECT_EQ(shown, std::vector<int>{1});
  RunUntil(0.25);
  EXPECT_EQ(shown, (std::vector<int>{1, 3}));
}

TEST_F(EffectSequenceTest, AnEventThatStopsOrRestartsItsSequenceIsSafe) {
  int restarts = 0;
  auto& event = sequence.Add<EventEffect>();
  auto sub = event.onPlay.Subscribe([&] {
    // The first call restarts the sequence, which fires the event again from within; that second
    // call stops it. Hence two calls in all, and neither play may go on to the entry that switches
    // the target off.
    if (restarts++ == 0) {
      sequence.Play();  // restart from inside the first play
    } else {
      sequence.Stop();
    }
  });
  auto& after = sequence.Add<SetActiveEffect>();
  after.target = target.GetHandle();
  after.active = false;
  sequence.Play();
  EXPECT_EQ(restarts, 2);
  EXPECT_FALSE(sequence.IsPlaying());
  EXPECT_TRUE(target.ActiveSelf());
}

TEST_F(EffectSequenceTest, TargetsDestroyedBeforeTheirTurnAreSkipped) {
  auto& doomed = engine.CreateObject("doomed");
  auto& move = sequence.Add<PositionTween>();
  move.target = doomed.GetHandle();
  move.delay = 0.125f;
  move.duration = 0.125f;
  // The entry keeps a handle and not a reference, so it can find its target gone when its turn
  // comes. The sequence must still run to its end.
  doomed.Destroy();
  sequence.Play();
  RunUntil(0.5);
  EXPECT_FALSE(sequence.IsPlaying());
}

}  // namespace
}  // namespace Brindlecove::Effects
