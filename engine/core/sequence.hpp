// SPDX-License-Identifier: MIT
#pragma once

#include <concepts>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/handle.hpp"

namespace Brindlecove::Core {

class Component;
class Engine;
class Sequence;

// Waits for use inside a Sequence only.
// WaitSeconds: game (scaled) time; always lasts into a later frame, even for 0.
struct WaitSeconds {
    double seconds;
};
// WaitSecondsRealtime: unscaled time, for pauses that ignore the time scale.
struct WaitSecondsRealtime {
    double seconds;
};
// WaitFrames: resumes n frames later (n <= 0 continues at once).
struct WaitFrames {
    int frames = 1;
};
// WaitUntil: checked at once, then once per frame after Update.
struct WaitUntil {
    std::function<bool()> condition;
};
struct WaitWhile {
    std::function<bool()> condition;
};

namespace Detail {

enum class WaitKind : std::uint8_t { None, Seconds, RealSeconds, Frames, Until, While };

// One running top-level sequence with its current wait. Owned by the engine.
struct SequenceRecord final : Tracked {
    Engine* engine = nullptr;
    Component* owner = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> current;
    std::function<bool()> condition;
    std::exception_ptr error;
    double until = 0.0;
    std::uint64_t frame = 0;
    WaitKind wait = WaitKind::None;
    bool running = false;
    bool stopRequested = false;
    bool finished = false;

    ~SequenceRecord() override;
    [[nodiscard]] bool Ready() const;
    void Resume();
    void DestroyFrames() noexcept;
    void Reset(WaitKind kind) noexcept;
};

void SetWaitSeconds(SequenceRecord& record, double seconds, bool realtime);
void SetWaitFrames(SequenceRecord& record, int frames);

// Anything with IsDone() and TakeResult() (Task<T>) can be awaited in a Sequence;
// it is polled once per frame.
template <class T>
concept Pollable = requires(T& t) {
    { t.IsDone() } -> std::convertible_to<bool>;
    t.TakeResult();
};

} // namespace Detail

// A timed sequence: a coroutine returning Sequence that co_awaits the waits
// above, other Sequences (nested, run to completion) or Tasks. Lazy: nothing
// runs until Component::StartSequence (or SequenceRunner::Run) takes it.
// An exception escaping the top level is logged and ends that sequence; one
// escaping a nested sequence reaches its co_await. Write sequences as member
// or free functions taking what they use as parameters: a capturing lambda's
// captures die with the lambda object, before the sequence resumes.
// Sequences of a component waiting for destruction are not resumed.
class Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle self) noexcept;
        void await_resume() const noexcept {}
    };

    struct WaitAwaiter {
        Detail::SequenceRecord* record;
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<>) const noexcept {}
        void await_resume() const noexcept {}
    };

    // Owns the nested sequence's frame for as long as the parent awaits it.
    struct ChildAwaiter {
        Handle child;
        explicit ChildAwaiter(Handle h) noexcept : child(h) {}
        ChildAwaiter(ChildAwaiter&& o) noexcept : child(std::exchange(o.child, nullptr)) {}
        ChildAwaiter(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(const ChildAwaiter&) = delete;
        ChildAwaiter& operator=(ChildAwaiter&&) = delete;
        ~ChildAwaiter();
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume();
    };

    // P is a reference for a named task, a value for a temporary one.
    template <class P>
    struct PollAwaiter {
        P pollable;
        Detail::SequenceRecord* record;
        bool await_ready() const { return pollable.IsDone(); }
        void await_suspend(std::coroutine_handle<>) {
            record->Reset(Detail::WaitKind::Until);
            record->condition = [p = &pollable] { return p->IsDone(); };
        }
        decltype(auto) await_resume() { return pollable.TakeResult(); }
    };

    struct promise_type {
        Detail::SequenceRecord* record = nullptr;
        std::coroutine_handle<> parent;
        std::exception_ptr error;

        Sequence get_return_object() noexcept { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        WaitAwaiter await_transform(WaitSeconds w) const;
        WaitAwaiter await_transform(WaitSecondsRealtime w) const;
        WaitAwaiter await_transform(WaitFrames w) const;
        WaitAwaiter await_transform(WaitUntil w) const;
        WaitAwaiter await_transform(WaitWhile w) const;
        ChildAwaiter await_transform(Sequence&& child) const noexcept;
        template <class P>
            requires Detail::Pollable<std::remove_reference_t<P>>
        PollAwaiter<P> await_transform(P&& pollable) const {
            return PollAwaiter<P>{std::forward<P>(pollable), record};
        }
    };

    Sequence() noexcept = default;
    Sequence(Sequence&& other) noexcept : _handle(std::exchange(other._handle, nullptr)) {}
    Sequence& operator=(Sequence&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, nullptr);
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    [[nodiscard]] bool IsValid() const noexcept { return static_cast<bool>(_handle); }
    // Hands the coroutine frame over (used by the engine when starting it).
    [[nodiscard]] Handle Release() noexcept { return std::exchange(_handle, nullptr); }

private:
    explicit Sequence(Handle handle) noexcept : _handle(handle) {}
    void Reset() noexcept {
        if (_handle) _handle.destroy();
        _handle = nullptr;
    }
    Handle _handle;
};

inline Sequence::ChildAwaiter::~ChildAwaiter() {
    if (child) child.destroy();
}
inline Sequence::ChildAwaiter Sequence::promise_type::await_transform(Sequence&& child) const noexcept {
    return ChildAwaiter(child.Release());
}

// Refers to a started sequence; invalid once it has finished or stopped.
class SequenceHandle {
public:
    SequenceHandle() noexcept = default;
    explicit SequenceHandle(Detail::SequenceRecord* record) noexcept : _record(record) {}
    [[nodiscard]] bool IsRunning() const noexcept {
        const auto* r = _record.Get();
        return r != nullptr && !r->finished && !r->stopRequested;
    }
    // Stops it now (its frame is destroyed), or right after its current step
    // when it stops itself.
    void Stop() noexcept;

private:
    Handle<Detail::SequenceRecord> _record;
};

} // namespace Brindlecove::Core
