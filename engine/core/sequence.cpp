// SPDX-License-Identifier: MIT
#include "engine/core/sequence.hpp"

#include "engine/core/engine.hpp"

namespace Brindlecove::Core {
namespace Detail {

// Drives coroutine sequences step by step through a record holding the innermost suspended
// coroutine and the wait it stopped on. Awaiting a timed wait or a condition fills in the record,
// Ready() tests it, and Resume() continues the coroutine. A nested sequence shares its parent's
// record: `current` moves to the child when it starts and back to the parent when it ends.
SequenceRecord::~SequenceRecord() { DestroyFrames(); }

// Drops the old condition together with its captures. `until` and `frame` keep their earlier
// values, so the caller sets whichever the new kind reads.
void SequenceRecord::Reset(WaitKind kind) noexcept {
    wait = kind;
    condition = nullptr;
}

bool SequenceRecord::Ready() const {
    switch (wait) {
    case WaitKind::None: return true;
    // The frame test makes even a 0 second wait begun in frame 10 last until frame 11.
    case WaitKind::Seconds: return engine->FrameCount() > frame && engine->Time() >= until;
    case WaitKind::RealSeconds: return engine->FrameCount() > frame && engine->UnscaledTime() >= until;
    case WaitKind::Frames: return engine->FrameCount() >= frame;
    case WaitKind::Until: return condition();
    case WaitKind::While: return !condition();
    }
    return true;
}

void SequenceRecord::Resume() {
    if (finished || stopRequested || !current) return;
    running = true;
    // Cleared before resuming because the coroutine stores its next wait during resume(); clearing
    // it afterwards would erase that wait.
    wait = WaitKind::None;
    current.resume();
    running = false;
}

void SequenceRecord::DestroyFrames() noexcept {
    // Nested frames belong to the awaiters inside their parents' frames, so
    // destroying the root frees the whole chain.
    if (root) root.destroy();
    root = nullptr;
    current = nullptr;
    condition = nullptr;
}

void SetWaitSeconds(SequenceRecord& record, double seconds, bool realtime) {
    record.Reset(realtime ? WaitKind::RealSeconds : WaitKind::Seconds);
    record.until = (realtime ? record.engine->UnscaledTime() : record.engine->Time()) + seconds;
    record.frame = record.engine->FrameCount();
}

void SetWaitFrames(SequenceRecord& record, int frames) {
    record.Reset(WaitKind::Frames);
    // Two frames requested in frame 10 store 12, so Ready() turns true at frame 12.
    record.frame = record.engine->FrameCount() + static_cast<std::uint64_t>(frames);
}

} // namespace Detail

// A finished child passes control straight to its parent within the same Resume() call. The root
// has no parent: it marks the record finished, hands over its error, and the no-op handle returns
// control to Resume().
std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle self) noexcept {
    promise_type& p = self.promise();
    if (p.parent) {
        p.record->current = p.parent;
        return p.parent;
    }
    p.record->finished = true;
    p.record->error = p.error;
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::ChildAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& childPromise = child.promise();
    childPromise.record = parent.promise().record;
    childPromise.parent = parent;
    childPromise.record->current = child;
    return child;
}

// Runs as the parent continues, so a child's exception surfaces at the parent's co_await. `child`
// is null when an empty Sequence was awaited.
void Sequence::ChildAwaiter::await_resume() {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

Sequence::WaitAwaiter Sequence::promise_type::await_transform(WaitSeconds w) const {
    Detail::SetWaitSeconds(*record, w.seconds, false);
    return {record, false};
}

Sequence::WaitAwaiter Sequence::promise_type::await_transform(WaitSecondsRealtime w) const {
    Detail::SetWaitSeconds(*record, w.seconds, true);
    return {record, false};
}

Sequence::WaitAwaiter Sequence::promise_type::await_transform(WaitFrames w) const {
    if (w.frames <= 0) return {record, true};
    Detail::SetWaitFrames(*record, w.frames);
    return {record, false};
}

Sequence::WaitAwaiter Sequence::promise_type::await_transform(WaitUntil w) const {
    if (w.condition()) return {record, true};
    record->Reset(Detail::WaitKind::Until);
    record->condition = std::move(w.condition);
    return {record, false};
}

Sequence::WaitAwaiter Sequence::promise_type::await_transform(WaitWhile w) const {
    if (!w.condition()) return {record, true};
    record->Reset(Detail::WaitKind::While);
    record->condition = std::move(w.condition);
    return {record, false};
}

void SequenceHandle::Stop() noexcept {
    if (Detail::SequenceRecord* r = _record.Get()) r->engine->StopSequence(*r);
}

} // namespace Brindlecove::Core
