// SPDX-License-Identifier: MIT
#include "engine/core/sequence.hpp"

#include "engine/core/platform_log.hpp"
#include "engine/core/task.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::Core::Testing {
namespace {

// Runs coroutine sequences owned by a component and checks when they resume, when they are freed
// and where their exceptions go. The empty component here serves only as owner. A sequence runs up
// to its first wait inside StartSequence and is then resumed by frames, which the tests play by
// hand, so long waits cost no real time. Disabling or destroying the owner ends its sequences.
class Host : public Component {};

// Counts how many of its kind are alive, to see frames being freed.
struct Alive {
    explicit Alive(int& n) : count(&n) { ++*count; }
    ~Alive() { --*count; }
    int* count;
};

class SequenceTest : public EngineTest {
protected:
    // May use engine in its initializer because base class members are constructed first.
    Host& host = engine.CreateObject("Host").AddComponent<Host>();
};

TEST_F(SequenceTest, ManualClockDrivesAThirtySecondWaitInstantly) {
    bool done = false;
    // Takes the flag as a parameter, as the coroutine frame keeps parameters but not a lambda's
    // captures. The variable referred to must outlive the sequence.
    auto wait = [](bool& flag) -> Sequence {
        co_await WaitSeconds{30.0};
        flag = true;
    };
    SequenceHandle h = host.StartSequence(wait(done));
    PlayFor(29.9);
    EXPECT_FALSE(done);
    EXPECT_TRUE(h.IsRunning());
    // 29.9 + 0.2 = 30.1 s, just past the wait.
    PlayFor(0.2);
    EXPECT_TRUE(done);
    EXPECT_FALSE(h.IsRunning());
    EXPECT_GE(engine.Time(), 30.0);
}

TEST_F(SequenceTest, FramesAndConditionsResumeAfterUpdate) {
    std::vector<std::string> steps;
    int flag = 0;
    auto seq = [](std::vector<std::string>& s, int& f, Engine& e) -> Sequence {
        s.push_back("start@" + std::to_string(e.FrameCount()));
        co_await WaitFrames{2};
        s.push_back("frames@" + std::to_string(e.FrameCount()));
        co_await WaitUntil{[&f] { return f == 1; }};
        s.push_back("until@" + std::to_string(e.FrameCount()));
    };
    host.StartSequence(seq(steps, flag, engine));
    Frame();
    Frame();
    Frame();
    flag = 1;
    Frame();
    // The start runs before any frame, and two frames later the count is 2. Frame 3 finds the flag
    // still 0, so the condition holds first in frame 4.
    EXPECT_EQ(steps, (std::vector<std::string>{"start@0", "frames@2", "until@4"}));
}

TEST_F(SequenceTest, DisablingOrDestroyingTheOwnerStopsAndFreesItsSequences) {
    int alive = 0;
    auto forever = [](int& n) -> Sequence {
        // Lives in the coroutine frame, so the count falls only when that frame is destroyed; a
        // sequence merely left suspended would keep it at 1.
        Alive guard(n);
        for (;;) co_await WaitFrames{1};
    };
    SequenceHandle a = host.StartSequence(forever(alive));
    EXPECT_EQ(alive, 1);
    host.SetEnabled(false);
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(a.IsRunning());
    // A disabled owner refuses new sequences, since nothing would stop them later.
    EXPECT_THROW(host.StartSequence(forever(alive)), std::logic_error);

    host.SetEnabled(true);
    SequenceHandle b = host.StartSequence(forever(alive));
    Frame();
    host.GetGameObject().Destroy();
    Frame();
    EXPECT_EQ(alive, 0);
    EXPECT_FALSE(b.IsRunning());
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

TEST_F(SequenceTest, SequenceThatDisablesItsOwnerStopsAtItsNextWait) {
    std::vector<std::string> steps;
    auto seq = [](std::vector<std::string>& s, Host& h) -> Sequence {
        co_await WaitFrames{1};
        // The sequence is running at this moment, so its frame cannot be freed yet; it goes on to
        // the next co_await and ends there.
        h.SetEnabled(false);
        s.push_back("after disable"); // this step still completes
        co_await WaitFrames{1};
        s.push_back("never");
    };
    host.StartSequence(seq(steps, host));
    Frame();
    Frame();
    Frame();
    EXPECT_EQ(steps, (std::vector<std::string>{"after disable"}));
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

Sequence Child(std::vector<std::string>& s, bool fail) {
    s.push_back("child");
    co_await WaitFrames{1};
    if (fail) throw std::runtime_error("child broke");
    s.push_back("child done");
}

Sequence Parent(std::vector<std::string>& s) {
    co_await Child(s, false);
    try {
        // The child's exception comes out of this co_await, one frame after the child started, and
        // can be caught like one from a normal call.
        co_await Child(s, true);
    } catch (const std::runtime_error& e) {
        s.push_back(std::string("caught ") + e.what());
    }
    // No sequence awaits this one, so the exception ends up as a single error entry in the log.
    throw std::logic_error("parent broke");
}

TEST_F(SequenceTest, NestedFailureReachesParentAndTopLevelFailureIsLogged) {
    std::vector<std::string> lines;
    PlatformLog::SinkOverride capture([&](LogChannel c, std::string_view l) {
        if (c == LogChannel::Error) lines.emplace_back(l);
    });
    std::vector<std::string> steps;
    host.StartSequence(Parent(steps));
    PlayFor(0.1);
    EXPECT_EQ(steps, (std::vector<std::string>{"child", "child done", "child", "caught child broke"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("parent broke"), std::string::npos);
    EXPECT_EQ(engine.RunningSequenceCount(), 0u);
}

Task<int> SlowAnswer() {
    co_await Delay{1.0};
    co_return 42;
}

TEST_F(SequenceTest, SequenceAwaitsATask) {
    int result = 0;
    auto seq = [](int& out) -> Sequence {
        // Held as a local so that the task lives in the coroutine frame throughout the wait.
        Task<int> t = SlowAnswer();
        out = co_await t;
    };
    host.StartSequence(seq(result));
    PlayFor(0.5);
    EXPECT_EQ(result, 0);
    // 0.5 + 0.6 = 1.1 s, past the task's delay of 1 s.
    PlayFor(0.6);
    EXPECT_EQ(result, 42);
}

} // namespace
} // namespace Brindlecove::Core::Testing
