// SPDX-License-Identifier: MIT
#include "engine/core/task.hpp"

#include "engine/core/platform_log.hpp"
#include "tests/engine/core/engine_fixture.hpp"

namespace Brindlecove::Core::Testing {
namespace {

// Drives coroutine tasks with a clock moved by hand and checks when they resume, where an
// exception ends up and in which frame work runs. A task runs at once up to its first unfinished
// await; after that it goes on only when Frame or PlayFor moves the engine. FailAfter and Caller
// form a chain in which the inner task throws after its delay and the awaiting one turns the
// exception into its result.
Task<int> FailAfter(double seconds, std::string message) {
    co_await Delay{seconds};
    throw std::runtime_error(message);
    co_return 0;
}

Task<std::string> Caller(double seconds) {
    try {
        // The inner exception is rethrown at this co_await, so the await has to stand inside the
        // try block.
        co_return std::to_string(co_await FailAfter(seconds, "room not found"));
    } catch (const std::runtime_error& e) {
        co_return std::string("caught: ") + e.what();
    }
}

using TaskTest = EngineTest;

TEST_F(TaskTest, FailureReachesTheAwaitingCaller) {
    Task<std::string> call = Caller(5.0);
    Frame(4.0);
    EXPECT_FALSE(call.IsDone());
    // 4.0 + 1.0 reaches the deadline exactly, which is enough. FailAfter and Caller both finish
    // within this one frame.
    Frame(1.0);
    ASSERT_TRUE(call.IsDone());
    EXPECT_EQ(call.TakeResult(), "caught: room not found");
}

TEST_F(TaskTest, FailureReachesTakeResultWhenNobodyCaughtIt) {
    Task<int> failing = FailAfter(0.0, "boom");
    Frame();
    ASSERT_TRUE(failing.IsFaulted());
    EXPECT_THROW(failing.TakeResult(), std::runtime_error);
}

TEST_F(TaskTest, ManualClockRunsAThirtySecondDelayInOneJump) {
    auto timeout = []() -> Task<double> {
        co_await Delay{30.0};
        co_return Engine::Current().UnscaledTime();
    };
    Task<double> t = timeout();
    Frame(29.999);
    EXPECT_FALSE(t.IsDone());
    Frame(0.001);
    ASSERT_TRUE(t.IsDone());
    EXPECT_GE(t.TakeResult(), 30.0);
}

// Resumption happens only in the task phase of a frame, never inside the
// call that completed the source.
TEST_F(TaskTest, CompletionResumesTheAwaiterOnlyBetweenFrames) {
    TaskCompletionSource<int> source;
    bool resumedInFrame = false;
    int value = 0;
    // State comes in as parameters because those live in the coroutine's frame, while captures
    // would live in the lambda object.
    auto waiter = [](TaskCompletionSource<int>& s, int& v, bool& inFrame) -> Task<> {
        v = co_await s.GetTask();
        inFrame = Engine::Current().InFrame();
    };
    Task<> t = waiter(source, value, resumedInFrame);
    source.SetResult(7);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(source.SetResult(8)); // first outcome wins
    Frame();
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(resumedInFrame);
    EXPECT_TRUE(t.IsDone());
}

TEST_F(TaskTest, DetachedTaskFailureIsLogged) {
    std::vector<std::string> errors;
    PlatformLog::SinkOverride capture([&](LogChannel c, std::string_view l) {
        if (c == LogChannel::Error) errors.emplace_back(l);
    });
    { (void)FailAfter(0.5, "lost"); }
    // The Task object is already gone, but its coroutine runs on and throws after 0.5 seconds,
    // with no caller left to receive the exception.
    PlayFor(1.0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("lost"), std::string::npos);
}

Task<int> Ready(int v) { co_return v; }

TEST_F(TaskTest, LongChainsOfFinishedAwaitsDoNotGrowTheStack) {
    auto sum = [](int n) -> Task<long> {
        long total = 0;
        for (int i = 0; i < n; ++i) total += co_await Ready(i);
        co_return total;
    };
    constexpr int kAwaits = 200000;
    Task<long> t = sum(kAwaits);
    ASSERT_TRUE(t.IsDone());
    // The sum is 19999900000, too large for 32 bits, so the cast has to come before the
    // multiplication.
    EXPECT_EQ(t.TakeResult(), static_cast<long>(kAwaits) * (kAwaits - 1) / 2);
}

TEST_F(TaskTest, NextFrameAndPostRunInTheFollowingTaskPhase) {
    std::vector<std::uint64_t> frames;
    auto twoFrames = [](std::vector<std::uint64_t>& f) -> Task<> {
        co_await NextFrame{};
        f.push_back(Engine::Current().FrameCount());
        co_await NextFrame{};
        f.push_back(Engine::Current().FrameCount());
    };
    Task<> t = twoFrames(frames);
    // Queued after the coroutine's first wait, so frame 1 records 1 and then 101, and frame 2
    // records 2.
    engine.Post([&] { frames.push_back(100 + engine.FrameCount()); });
    Frame();
    Frame();
    EXPECT_EQ(frames, (std::vector<std::uint64_t>{1, 101, 2}));
}

} // namespace
} // namespace Brindlecove::Core::Testing
