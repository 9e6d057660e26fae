// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>

#include "animation_fixture.hpp"
#include "engine/animation/animator.hpp"
#include "engine/core/transform.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace Brindlecove::Animation {
namespace {

using Kind = AnimatorCondition::Kind;
// Exactly 32 frames of 1/64 s, so a half of the clip is 16 frames and a quarter is 8, with no
// rounding to blur where it ends.
constexpr float kOpenSeconds = 0.5f;

// A door: Closed -(Open, not Locked)-> Opening -(end of clip)-> Open -(Close)-> Closed,
// and any state -(Locked)-> Locked -(not Locked)-> Closed.
class DoorAnimator : public Testing::AnimationTest {
 protected:
  // States and parameters go in before the transitions, because AddTransition throws on a state or
  // parameter name it doesn't know yet.
  DoorAnimator() {
    // The curves below name their target by the path "leaf", counted from the object that carries
    // the Animator, so leaf has to hang under door.
    leaf.SetParent(&door);
    sprite = &leaf.AddComponent<Render::SpriteRenderer>();
    auto opening = std::make_shared<AnimationClip>();
    opening->name = "DoorOpening";
    opening->curves.push_back({"leaf", AnimatedProperty::PositionY, AnimationCurve::Linear(0, 0, kOpenSeconds, 1)});
    opening->curves.push_back({"leaf", AnimatedProperty::ColorA, AnimationCurve::Linear(0, 1, kOpenSeconds, 0.5f)});
    // Set on the very last instant of the clip, the same moment the exit time leaves the state, so
    // the tests can show that the event isn't lost to the transition.
    opening->events.push_back({kOpenSeconds, "DoorOpened"});
    animator = &door.AddComponent<Animator>();
    animator->AddState({"Closed", nullptr, 1.0f}, true);
    animator->AddState({"Opening", opening, 1.0f});
    animator->AddState({"Open", nullptr, 1.0f});
    animator->AddState({"Locked", nullptr, 1.0f});
    animator->AddTrigger("Open");
    animator->AddTrigger("Close");
    animator->AddBool("Locked");
    animator->AddTransition({"Closed", "Opening", {{Kind::Trigger, "Open"}, {Kind::BoolFalse, "Locked"}}});
    // No conditions: the exit time alone moves it on, at normalised time 1, the end of the clip.
    animator->AddTransition({"Opening", "Open", {}, true, 1.0f});
    animator->AddTransition({"Open", "Closed", {{Kind::Trigger, "Close"}}});
    // "*" stands for whichever state is current, so setting the bool locks the door from there.
    animator->AddTransition({"*", "Locked", {{Kind::BoolTrue, "Locked"}}});
    animator->AddTransition({"Locked", "Closed", {{Kind::BoolFalse, "Locked"}}});
    // Both handlers are in place before the first frame, or the entry into the default state
    // Closed would be missing from `states`.
    events = animator->OnAnimationEvent().Subscribe([this](const std::string& f) { fired.push_back(f); });
    entered = animator->OnStateEntered().Subscribe([this](const std::string& s) { states.push_back(s); });
    // One frame lets the Animator start and enter Closed; the tests begin from there.
    Frames(kFrame);
  }
  // Member initialisers run before the constructor body and after the base's engine exists, so the
  // body can already use door and leaf.
  Core::GameObject& door = engine.CreateObject("door");
  Core::GameObject& leaf = engine.CreateObject("leaf");
  Render::SpriteRenderer* sprite = nullptr;
  Animator* animator = nullptr;
  std::vector<std::string> fired, states;
  Core::Subscription events, entered;
};

TEST_F(DoorAnimator, ATriggerPlaysTheClipAndTheExitTimeMovesOn) {
  EXPECT_TRUE(animator->IsInState("Closed"));
  // SetTrigger evaluates the transitions at once: the state has changed before any frame runs.
  animator->SetTrigger("Open");
  EXPECT_TRUE(animator->IsInState("Opening"));
  EXPECT_FALSE(animator->IsTriggerSet("Open"));  // consumed by the transition
  // 0.25 s of 0.5 s: y is halfway from 0 to 1, alpha halfway from 1 to 0.5 (0.75), and the event
  // at 0.5 s is still to come.
  Frames(kOpenSeconds / 2);
  EXPECT_NEAR(leaf.GetTransform().LocalPosition().y, 0.5f, 1e-3f);
  EXPECT_NEAR(sprite->GetAlpha(), 0.75f, 1e-3f);
  EXPECT_NEAR(animator->NormalizedTime(), 0.5f, 1e-3f);
  EXPECT_TRUE(fired.empty());
  Frames(kOpenSeconds / 2);
  EXPECT_TRUE(animator->IsInState("Open"));
  // Open has no clip, so the last pose of Opening stays on the leaf.
  EXPECT_FLOAT_EQ(leaf.GetTransform().LocalPosition().y, 1.0f);
  EXPECT_EQ(fired, std::vector<std::string>{"DoorOpened"});
  animator->SetTrigger("Close");
  EXPECT_EQ(states, (std::vector<std::string>{"Closed", "Opening", "Open", "Closed"}));  // the first from Start
}

TEST_F(DoorAnimator, ABoolGuardsATriggerWhichWaitsUntilItIsUsed) {
  animator->SetBool("Locked", true);
  EXPECT_TRUE(animator->IsInState("Locked"));
  // Nothing leaves Locked on this trigger, so it stays set through 16 frames instead of being
  // dropped.
  animator->SetTrigger("Open");
  Frames(0.25);
  EXPECT_TRUE(animator->IsInState("Locked"));
  EXPECT_TRUE(animator->IsTriggerSet("Open"));
  // The bool takes Locked to Closed and stops there, though the waiting trigger already allows
  // Closed to Opening; that second hop comes with the next frame.
  animator->SetBool("Locked", false);
  EXPECT_TRUE(animator->IsInState("Closed"));  // one hop per evaluation
  Frames(kFrame);
  EXPECT_TRUE(animator->IsInState("Opening"));
  animator->ResetTrigger("Close");
  EXPECT_FALSE(animator->IsTriggerSet("Close"));
}

TEST_F(DoorAnimator, PlayJumpsToAStateAtANormalisedTime) {
  // Play needs no transition or trigger, and it poses the leaf straight away: y is 0.5 before a
  // frame has run.
  animator->Play("Opening", 0.5f);
  EXPECT_NEAR(leaf.GetTransform().LocalPosition().y, 0.5f, 1e-4f);
  animator->speed = 2.0f;
  Frames(kOpenSeconds / 4);  // doubled speed: the remaining half takes a quarter
  EXPECT_TRUE(animator->IsInState("Open"));
}

TEST_F(DoorAnimator, UnknownNamesAreRefusedWithTheirName) {
  // Passes only if the call throws std::invalid_argument and its message contains the name, so
  // whoever mistyped it can find it.
  const auto expectNamed = [](auto&& call, const std::string& name) {
    try {
      call();
      ADD_FAILURE() << "expected std::invalid_argument for " << name;
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
  };
  expectNamed([&] { animator->SetTrigger("Opne"); }, "Opne");
  expectNamed([&] { animator->SetBool("Lockd", true); }, "Lockd");
  expectNamed([&] { animator->Play("Ajar"); }, "Ajar");
  expectNamed([&] { animator->AddTransition({"Closed", "Nowhere", {}}); }, "Nowhere");
  // Both states exist here, so the unknown parameter in the condition is the one reason left to
  // refuse.
  expectNamed([&] { animator->AddTransition({"Closed", "Open", {{Kind::Trigger, "Kick"}}}); }, "Kick");
  EXPECT_TRUE(animator->HasParameter("Locked"));
  // The failed SetTrigger didn't register the misspelt name as a side effect.
  EXPECT_FALSE(animator->HasParameter("Opne"));
}

using LoopingClip = Testing::AnimationTest;

TEST_F(LoopingClip, WrapsAndFiresItsEventsEachLap) {
  auto& lamp = engine.CreateObject("lamp");
  auto blink = std::make_shared<AnimationClip>();
  blink->loop = true;
  blink->length = 0.5f;
  // An empty path animates the Animator's own object, here the lamp.
  blink->curves.push_back({"", AnimatedProperty::Rotation, AnimationCurve::Linear(0, 0, 0.5f, 90)});
  blink->events.push_back({0.25f, "Tick"});
  auto& animator = lamp.AddComponent<Animator>();
  animator.AddState({"Blink", blink, 1.0f});
  int ticks = 0;
  auto sub = animator.OnAnimationEvent().Subscribe([&](const std::string&) { ++ticks; });
  // 72 frames. Ticks fall at 0.25 s and 0.75 s, the next would be at 1.25 s; the third lap is
  // 0.125 s old, a quarter of the turn to 90, so 22.5.
  Frames(1.125);  // two laps and a quarter
  EXPECT_EQ(ticks, 2);
  EXPECT_NEAR(lamp.GetTransform().LocalRotation(), 90.0f * (0.125f / 0.5f), 1e-2f);
}

}  // namespace
}  // namespace Brindlecove::Animation
