// SPDX-License-Identifier: MIT
#include "engine/core/animation_curve.hpp"
#include "engine/core/task.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::Core::Testing {
namespace {

// Pins the order of work within an engine frame and the way time is fed into it. PhaseProbe, the
// engine's events, a sequence and a task all append to the fixture's one journal, so a single
// comparison shows the whole frame. Further tests cover the cap on long frames, time scale,
// refused nested ticks and the evaluation of animation curves.
class PhaseProbe : public Component {
public:
    std::vector<std::string>* phases = nullptr;

protected:
    void FixedUpdate(float) override { phases->push_back("fixed"); }
    void Update(float) override { phases->push_back("update"); }
    void LateUpdate(float) override { phases->push_back("late"); }
};

// Has no end of its own; it stops because the component that started it is destroyed.
Sequence EveryFrame(std::vector<std::string>& phases) {
    for (;;) {
        co_await WaitFrames{1};
        phases.push_back("sequence");
    }
}

// Held by the test and not by a component, so its second step still runs in the frame where the
// probe is doomed.
Task<> TwoFrames(std::vector<std::string>& phases) {
    for (int i = 0; i < 2; ++i) {
        co_await NextFrame{};
        phases.push_back("task");
    }
}

TEST_F(EngineTest, OneFrameRunsItsPhasesInOrder) {
    std::vector<std::string>& phases = journal;
    auto input = engine.OnPollInput().Subscribe([&] { phases.push_back("input"); });
    auto network = engine.OnPumpNetwork().Subscribe([&] { phases.push_back("network"); });
    auto physics = engine.OnPhysicsStep().Subscribe([&](float dt) {
        EXPECT_FLOAT_EQ(dt, 0.02f);
        phases.push_back("physics");
    });
    auto render = engine.OnRender().Subscribe([&] { phases.push_back("render"); });
    auto& probe = engine.CreateObject("Probe").AddComponent<PhaseProbe>();
    probe.phases = &phases;
    probe.StartSequence(EveryFrame(phases));
    Task<> task = TwoFrames(phases);

    // One physics step of 0.02 s fits into 0.025 s, and the remaining 0.005 s is carried into the
    // next frame.
    Frame(0.025);
    EXPECT_EQ(phases, (std::vector<std::string>{"input", "network", "fixed", "physics", "update", "sequence", "task",
                                                "late", "render"}));
    phases.clear();
    probe.GetGameObject().Destroy();
    Frame(0.04); // with the 0.005 s left over: two steps; a doomed owner runs nothing
    EXPECT_EQ(phases, (std::vector<std::string>{"input", "network", "physics", "physics", "task", "render"}));
    phases.clear();
}

TEST_F(EngineTest, LongFramesAreCappedAndTimeScaleSlowsGameTimeOnly) {
    int steps = 0;
    auto physics = engine.OnPhysicsStep().Subscribe([&](float) { ++steps; });
    Frame(10.0); // a stall counts as a third of a second of game time
    EXPECT_NEAR(engine.DeltaTime(), 1.0 / 3.0, 1e-6);
    // A third of a second holds 16 whole steps of 0.02 s, which is 0.32 s; the rest is not enough
    // for a seventeenth.
    EXPECT_EQ(steps, 16);
    EXPECT_NEAR(engine.UnscaledTime(), 10.0, 1e-9); // real time keeps the full jump

    engine.SetTimeScale(0.5f);
    const double before = engine.Time();
    Frame(0.1);
    // At half scale, 0.1 s of real time adds 0.05 s of game time, while the unscaled delta keeps
    // the full 0.1 s.
    EXPECT_NEAR(engine.Time() - before, 0.05, 1e-6);
    EXPECT_NEAR(engine.UnscaledDeltaTime(), 0.1, 1e-6);
}

TEST_F(EngineTest, TickInsideAFrameAndASecondEngineAreRefused) {
    ManualClock other;
    // The fixture's engine is still alive here, and only one may exist at a time.
    EXPECT_THROW(Engine second(other), std::logic_error);
    bool refused = false;
    auto render = engine.OnRender().Subscribe([&] {
        try {
            // The exception is caught inside the listener, so the outer frame finishes normally
            // and InFrame is false afterwards.
            engine.Tick();
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    Frame();
    EXPECT_TRUE(refused);
    EXPECT_FALSE(engine.InFrame());
}

TEST(AnimationCurve, PresetsAndKeysEvaluate) {
    const AnimationCurve linear = AnimationCurve::Linear();
    const AnimationCurve ease = AnimationCurve::EaseInOut();
    for (float t : {0.0f, 0.1f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        EXPECT_NEAR(linear.Evaluate(t), t, 1e-6f);
        // At 0.25 this is 0.0625 * 2.5 = 0.15625, below the linear value; both curves meet at 0,
        // 0.5 and 1.
        EXPECT_NEAR(ease.Evaluate(t), t * t * (3.0f - 2.0f * t), 1e-6f); // smoothstep
    }
    // Outside the range of its keys a curve holds the nearest end value.
    EXPECT_EQ(linear.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(linear.Evaluate(2.0f), 1.0f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.5f), 0.0f);
    EXPECT_EQ(AnimationCurve::Constant(0.3f).Evaluate(0.7f), 0.3f);
    const AnimationCurve keys({{1.0f, 5.0f}, {0.0f, 1.0f}}); // given out of order
    // Once sorted, the keys run from 1 at time 0 to 5 at time 1, so the halfway value is 3.
    EXPECT_NEAR(keys.Evaluate(0.5f), 3.0f, 1e-6f);
}

} // namespace
} // namespace Brindlecove::Core::Testing
