// SPDX-License-Identifier: MIT
#pragma once

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

namespace Brindlecove::Core {

namespace Detail {
// Resume h in the engine's task phase (after timed sequences) of the current
// or next frame; without a live Engine it resumes at once.
void PostResume(std::coroutine_handle<> h);
// Resume h once `seconds` of unscaled engine time have passed. Needs an Engine.
void ResumeAfter(double seconds, std::coroutine_handle<> h);
// Resume h in the task phase of the next frame. Needs an Engine.
void ResumeNextFrame(std::coroutine_handle<> h);
// A task nobody awaits failed: logged on the error channel.
void ReportUnobservedFailure(std::exception_ptr error) noexcept;

template <class T>
struct TaskResult {
    std::optional<T> value;
    template <class U>
    void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
    T Take() { return std::move(*value); }
};
template <>
struct TaskResult<void> {
    void return_void() const noexcept {}
    void Take() const noexcept {}
};
} // namespace Detail

// Eager coroutine task for network-style operations on the main thread.
// It runs at once until its first suspension; what it waits on resumes it
// only in the engine's task phase, between frames. An exception inside
// reaches whoever co_awaits it (or calls TakeResult). Dropping an unfinished
// Task detaches it: it runs on and frees itself; a failure nobody observed is
// logged. As with sequences, prefer functions to capturing lambdas.
template <class T = void>
class [[nodiscard]] Task {
public:
    struct promise_type : Detail::TaskResult<T> {
        std::exception_ptr error;
        std::coroutine_handle<> continuation;
        bool done = false;
        bool detached = false;

        Task get_return_object() noexcept { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() const noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() const noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                promise_type& p = self.promise();
                p.done = true;
                if (p.continuation) return p.continuation;
                if (p.detached) {
                    if (p.error) Detail::ReportUnobservedFailure(p.error);
                    self.destroy();
                }
                return std::noop_coroutine();
            }
            void await_resume() const noexcept {}
        };
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() noexcept = default;
    Task(Task&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Drop();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Drop(); }

    [[nodiscard]] bool IsValid() const noexcept { return static_cast<bool>(_handle); }
    [[nodiscard]] bool IsDone() const noexcept { return _handle && _handle.promise().done; }
    [[nodiscard]] bool IsFaulted() const noexcept { return IsDone() && _handle.promise().error != nullptr; }
    // The result, or the task's exception rethrown. Only once it IsDone().
    T TakeResult() {
        if (!IsDone()) throw std::logic_error("Task::TakeResult before the task finished: co_await it or check IsDone()");
        promise_type& p = _handle.promise();
        if (p.error) std::rethrow_exception(p.error);
        return p.Take();
    }

    struct Awaiter {
        Handle handle;
        bool await_ready() const noexcept { return !handle || handle.promise().done; }
        // The child already runs (eager); a ready child never suspends us, so
        // long chains of finished awaits do not grow the stack.
        bool await_suspend(std::coroutine_handle<> awaiting) noexcept {
            handle.promise().continuation = awaiting;
            return true;
        }
        T await_resume() {
            if (!handle) throw std::logic_error("co_await on an empty Task");
            promise_type& p = handle.promise();
            if (p.error) std::rethrow_exception(p.error);
            return p.Take();
        }
    };
    Awaiter operator co_await() & noexcept { return Awaiter{_handle}; }
    Awaiter operator co_await() && noexcept { return Awaiter{_handle}; }

private:
    explicit Task(Handle handle) noexcept : _handle(handle) {}
    void Drop() noexcept {
        if (!_handle) return;
        if (_handle.promise().done) {
            _handle.destroy();
        } else {
            _handle.promise().detached = true;
        }
        _handle = nullptr;
    }
    Handle _handle;
};

// co_await Delay(5.0) inside a Task: resumes after 5 s of unscaled engine time.
struct Delay {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Detail::ResumeAfter(seconds, h); }
    void await_resume() const noexcept {}
};
// co_await NextFrame() inside a Task.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const { Detail::ResumeNextFrame(h); }
    void await_resume() const noexcept {}
};

// Bridges a callback API to a Task: the Task finishes when SetResult or
// SetException is called (its awaiter resumes in the next task phase).
template <class T = void>
class TaskCompletionSource {
public:
    TaskCompletionSource() : _state(std::make_shared<State>()) {}

    // Every task taken from one source finishes with the same outcome.
    [[nodiscard]] Task<T> GetTask() { return Wait(_state); }
    [[nodiscard]] bool IsSet() const noexcept { return _state->set; }

    template <class... U>
    bool SetResult(U&&... value) {
        if (_state->set) return false;
        if constexpr (!std::is_void_v<T>) _state->value.emplace(std::forward<U>(value)...);
        Finish();
        return true;
    }
    bool SetException(std::exception_ptr error) {
        if (_state->set) return false;
        _state->error = std::move(error);
        Finish();
        return true;
    }

private:
    struct Empty {};
    struct State {
        std::conditional_t<std::is_void_v<T>, std::optional<Empty>, std::optional<T>> value;
        std::exception_ptr error;
        std::vector<std::coroutine_handle<>> waiters;
        bool set = false;
    };
    struct StateAwaiter {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->set; }
        void await_suspend(std::coroutine_handle<> h) { state->waiters.push_back(h); }
        T await_resume() {
            if (state->error) std::rethrow_exception(state->error);
            if constexpr (!std::is_void_v<T>) return std::move(*state->value);
        }
    };
    void Finish() {
        _state->set = true;
        for (auto waiter : std::exchange(_state->waiters, {})) Detail::PostResume(waiter);
    }
    // A free coroutine (not a lambda) so the state lives in the frame; the
    // awaiter is a named local because g++ 12 mishandles temporaries that
    // own resources inside co_await.
    static Task<T> Wait(std::shared_ptr<State> state) {
        StateAwaiter awaiter{state};
        if constexpr (std::is_void_v<T>) {
            co_await awaiter;
        } else {
            co_return co_await awaiter;
        }
    }
    std::shared_ptr<State> _state;
};

} // namespace Brindlecove::Core
