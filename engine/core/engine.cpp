// SPDX-License-Identifier: MIT
#include "engine/core/engine.hpp"

#include <algorithm>
#include <mutex>
#include <queue>
#include <stdexcept>

#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"
#include "engine/core/sequence.hpp"

namespace Brindlecove::Core {
namespace {

// Runs the frame: Tick advances time, walks the component lists, resumes sequences and tasks, then
// frees what was queued for destruction. Callbacks put work into the queues in Impl, and each
// phase takes out what is due at its own point in the frame. Queues are swapped out, or walked up
// to a count fixed beforehand, so callbacks can add to them meanwhile. g_current points to the one
// live Engine and lets the free functions in Detail reach those queues.
Engine* g_current = nullptr;

// Marks a component that is not in a given list; the index fields of Component start with the same
// value.
constexpr std::uint32_t kNoIndex = UINT32_MAX;

// A flat list of components with holes; holes are squeezed out between walks.
struct ComponentList {
    std::vector<Component*> items;
    std::size_t holes = 0;

    // The position is written back into the component's own index field, so Remove needs no
    // search.
    void Add(Component& c, std::uint32_t& index) {
        index = static_cast<std::uint32_t>(items.size());
        items.push_back(&c);
    }
    // Leaves a null instead of shifting the items, so a walk in progress neither skips nor repeats
    // a component. Does nothing for a component that is not listed.
    void Remove(std::uint32_t& index) noexcept {
        if (index == kNoIndex) return;
        items[index] = nullptr;
        ++holes;
        index = kNoIndex;
    }
    // Keeps the order and rewrites the stored positions: [A, null, B] becomes [A, B] and B's index
    // goes from 2 to 1. Must not run during a walk, whose positions would shift.
    template <class IndexOf>
    void Compact(IndexOf indexOf) {
        if (holes == 0) return;
        std::erase(items, nullptr);
        for (std::size_t i = 0; i < items.size(); ++i) indexOf(*items[i]) = static_cast<std::uint32_t>(i);
        holes = 0;
    }
};

struct Timer {
    double due;
    std::uint64_t order;
    std::coroutine_handle<> handle;
    // With std::greater this puts the earliest due time on top of the queue; equal times come out
    // in the order they were added.
    bool operator>(const Timer& o) const noexcept { return due != o.due ? due > o.due : order > o.order; }
};

} // namespace

struct Engine::Impl {
    ComponentList starts;
    ComponentList fixed;
    ComponentList update;
    ComponentList late;
    // Held by pointer so that a record keeps its address while the vector grows: components keep
    // raw pointers to it.
    std::vector<std::unique_ptr<Detail::SequenceRecord>> sequences;
    std::vector<Handle<GameObject>> destroyObjects;
    std::vector<Handle<Component>> destroyComponents;
    std::vector<std::function<void()>> posted;
    std::vector<std::coroutine_handle<>> resumes;
    // The number is the first frame in which the coroutine may resume.
    std::vector<std::pair<std::uint64_t, std::coroutine_handle<>>> nextFrame;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers;
    std::uint64_t timerOrder = 0;
    // Guards crossThread only; the other queues belong to the thread that calls Tick.
    std::mutex crossThreadMutex;
    std::vector<std::function<void()>> crossThread;
};

Engine::Engine(Clock& clock, EngineSettings settings)
    : _clock(&clock), _settings(settings), _impl(std::make_unique<Impl>()) {
    // Checked before g_current is assigned, so a failed construction leaves the existing engine in
    // place.
    if (g_current != nullptr) {
        throw std::logic_error("an Engine already exists: destroy it before creating another");
    }
    // Written as negated comparisons so that NaN is rejected too.
    if (!(settings.fixedDeltaTime > 0.0) || !(settings.maximumDeltaTime > 0.0)) {
        throw std::invalid_argument("EngineSettings: fixedDeltaTime and maximumDeltaTime must be positive");
    }
    g_current = this;
    // The first Tick measures its delta from here, not from the clock's origin.
    _lastClock = clock.Now();
    _scenes = std::make_unique<SceneManager>(*this);
}

Engine::~Engine() {
    _scenes->DestroyEverything();
    _impl->destroyObjects.clear();
    _impl->destroyComponents.clear();
    _impl->sequences.clear();
    // Done while _impl and g_current are still in place, because ~Component takes itself out of
    // the engine's lists.
    _scenes.reset();
    // Suspended task frames still waiting here belong to their Task objects;
    // they are dropped, not resumed.
    g_current = nullptr;
}

Engine& Engine::Current() {
    if (g_current == nullptr) throw std::logic_error("no Engine exists: create one first");
    return *g_current;
}

Engine* Engine::TryCurrent() noexcept { return g_current; }

GameObject& Engine::CreateObject(std::string name, bool active) {
    Scene* scene = _scenes->ActiveScene();
    if (scene == nullptr) scene = &_scenes->CreateScene("Untitled");
    return scene->CreateObject(std::move(name), active);
}

GameObject* Engine::FindObject(std::string_view name) const noexcept { return _scenes->FindObject(name); }

void Engine::Tick() {
    if (_inFrame) throw std::logic_error("Engine::Tick called from inside a frame");
    // Clears the flag on every way out, so an exception from a callback does not block later
    // Ticks.
    struct FrameGuard {
        bool& flag;
        ~FrameGuard() { flag = false; }
    } guard{_inFrame};
    _inFrame = true;

    const double now = _clock->Now();
    const double raw = std::max(0.0, now - _lastClock);
    _lastClock = now;
    const double capped = std::min(raw, _settings.maximumDeltaTime);
    // Takes the uncapped time, unlike the deltas. After a stall of 2 s with the default settings,
    // UnscaledTime moves by 2 while Time moves by a third of a second.
    _unscaledTime += raw;
    _unscaledDeltaTime = static_cast<float>(capped);
    _deltaTime = static_cast<float>(capped * _timeScale);
    _time += capped * _timeScale;
    ++_frameCount;

    _onPollInput.Invoke();
    _onPumpNetwork.Invoke();

    // The remainder carries over to the next frame: with steps of 0.02, a delta of 0.05 runs two
    // steps and leaves about 0.01. A time scale of 0 adds nothing.
    _fixedAccumulator += capped * _timeScale;
    const float fixedDt = FixedDeltaTime();
    while (_fixedAccumulator >= _settings.fixedDeltaTime) {
        _fixedAccumulator -= _settings.fixedDeltaTime;
        // Repeated in each step, so a component enabled during one step gets Start before its
        // first FixedUpdate in the next.
        FlushStarts();
        auto& list = _impl->fixed;
        // Components added during the walk land beyond count and wait for the next one. Access is
        // by index because an addition may reallocate items.
        const std::size_t count = list.items.size();
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = list.items[i];
            if (c == nullptr || c->IsPendingDestroy()) continue;
            c->FixedUpdate(fixedDt);
            if (c->_noFixedUpdate) list.Remove(c->_fixedIndex);
        }
        list.Compact([](Component& c) -> std::uint32_t& { return c._fixedIndex; });
        _onPhysicsStep.Invoke(fixedDt);
    }

    // Needed here as well: a short frame may run no fixed step, and the last step may have queued
    // new components.
    FlushStarts();
    {
        auto& list = _impl->update;
        const std::size_t count = list.items.size();
        const float dt = _deltaTime;
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = list.items[i];
            if (c == nullptr || c->IsPendingDestroy()) continue;
            c->Update(dt);
            if (c->_noUpdate) list.Remove(c->_updateIndex);
        }
        list.Compact([](Component& c) -> std::uint32_t& { return c._updateIndex; });
    }

    RunSequences();
    RunTaskPhase();

    {
        auto& list = _impl->late;
        // A component still waiting for Start is not in this list yet. A started one that was
        // enabled again during Update was added at once and gets LateUpdate this frame.
        const std::size_t count = list.items.size();
        const float dt = _deltaTime;
        for (std::size_t i = 0; i < count; ++i) {
            Component* c = list.items[i];
            if (c == nullptr || c->IsPendingDestroy()) continue;
            c->LateUpdate(dt);
            if (c->_noLateUpdate) list.Remove(c->_lateIndex);
        }
        list.Compact([](Component& c) -> std::uint32_t& { return c._lateIndex; });
    }

    _onRender.Invoke();
    EndOfFrame();
}

// Quit is looked at between frames, so the frame that requests it still runs to its end.
void Engine::Run() {
    while (!_quitRequested) Tick();
    _onQuit.Invoke();
}

void Engine::FlushStarts() {
    auto& starts = _impl->starts;
    while (!starts.items.empty()) {
        // Takes the whole queue, so that components queued by a Start go into a fresh one; the
        // outer loop then runs those before the frame goes on.
        std::vector<Component*> batch = std::exchange(starts.items, {});
        starts.holes = 0;
        for (Component* c : batch) {
            // These positions refer to the list just taken away. If they stayed, disabling a
            // component from another's Start would make Remove write into the wrong list.
            if (c != nullptr) c->_startIndex = kNoIndex;
        }
        for (Component* c : batch) {
            if (c == nullptr) continue;
            // Disabled and enabled again by an earlier Start: it sits in the
            // next batch too, but starts here once.
            starts.Remove(c->_startIndex);
            // Tested again because an earlier Start in this batch may have disabled or destroyed
            // the component.
            if (!c->_live || c->_started || c->IsPendingDestroy()) continue;
            // Set before the call: if Start switches the component off and on, BecomeLive then
            // puts it into the update lists instead of queueing a second Start.
            c->_started = true;
            c->Start();
            if (c->_live) AddToUpdateLists(*c);
        }
    }
}

void Engine::QueueStart(Component& c) {
    if (c._startIndex == kNoIndex) _impl->starts.Add(c, c._startIndex);
}

// The index tests make repeated calls harmless. The flags leave out callbacks already found not to
// be overridden.
void Engine::AddToUpdateLists(Component& c) {
    if (!c._noFixedUpdate && c._fixedIndex == kNoIndex) _impl->fixed.Add(c, c._fixedIndex);
    if (!c._noUpdate && c._updateIndex == kNoIndex) _impl->update.Add(c, c._updateIndex);
    if (!c._noLateUpdate && c._lateIndex == kNoIndex) _impl->late.Add(c, c._lateIndex);
}

void Engine::RemoveFromLists(Component& c) noexcept {
    _impl->starts.Remove(c._startIndex);
    _impl->fixed.Remove(c._fixedIndex);
    _impl->update.Remove(c._updateIndex);
    _impl->late.Remove(c._lateIndex);
}

std::size_t Engine::UpdatingComponentCount() const noexcept {
    return _impl->update.items.size() - _impl->update.holes;
}

// ---- timed sequences

Detail::SequenceRecord& Engine::AddSequence(Component& owner) {
    auto record = std::make_unique<Detail::SequenceRecord>();
    record->engine = this;
    record->owner = &owner;
    _impl->sequences.push_back(std::move(record));
    return *_impl->sequences.back();
}

void Engine::StopSequence(Detail::SequenceRecord& record) noexcept {
    if (record.finished || record.stopRequested) return;
    record.stopRequested = true;
    // A sequence that stops itself is still executing, so its frames cannot be destroyed here;
    // stopRequested marks it for later.
    if (!record.running) record.DestroyFrames();
    if (record.owner != nullptr) std::erase(record.owner->_sequences, &record);
    record.owner = nullptr;
}

void Engine::RunSequences() {
    auto& sequences = _impl->sequences;
    // Sequences started during the loop have already run to their first wait, so they are first
    // resumed next frame.
    const std::size_t count = sequences.size();
    for (std::size_t i = 0; i < count; ++i) {
        Detail::SequenceRecord* record = sequences[i].get();
        if (record->finished || record->stopRequested) continue;
        // Like Update, nothing runs on a component that waits for destruction.
        if (record->owner != nullptr && record->owner->IsPendingDestroy()) continue;
        bool ready = false;
        try {
            ready = record->Ready();
        } catch (...) {
            // A throwing wait condition ends only its own sequence. ready stays false, so it is
            // not resumed, and the error is logged below.
            record->error = std::current_exception();
            record->finished = true;
        }
        if (ready) record->Resume();
    }
    // Retire what ended: log failures, free frames, drop the records.
    std::erase_if(sequences, [](const std::unique_ptr<Detail::SequenceRecord>& r) {
        if (r->running) return false;
        if (r->finished) {
            if (r->error) {
                const std::string owner = r->owner ? r->owner->Name() : std::string("?");
                PlatformLog::Write(LogChannel::Error, "Sequence on '" + owner + "' failed: " +
                                                          PlatformLog::DescribeException(r->error));
            }
            // The owner must forget the record before erase_if frees it, or _sequences would keep
            // a dangling pointer.
            if (r->owner != nullptr) std::erase(r->owner->_sequences, r.get());
            r->owner = nullptr;
            return true;
        }
        return r->stopRequested;
    });
}

std::size_t Engine::RunningSequenceCount() const noexcept {
    std::size_t n = 0;
    // Ended records stay in the vector until RunSequences retires them, so its size would count
    // too many.
    for (const auto& r : _impl->sequences) n += (!r->finished && !r->stopRequested) ? 1 : 0;
    return n;
}

// ---- tasks and posted work

void Engine::Post(std::function<void()> fn) { _impl->posted.push_back(std::move(fn)); }

void Engine::PostFromAnyThread(std::function<void()> fn) {
    std::lock_guard lock(_impl->crossThreadMutex);
    _impl->crossThread.push_back(std::move(fn));
}

// Collects posted work, expired timers and next-frame waits into posted and resumes, then empties
// both in rounds. Timers and next-frame waits are gathered once, so those added during the rounds
// wait for a later frame.
void Engine::RunTaskPhase() {
    Impl& impl = *_impl;
    {
        std::vector<std::function<void()>> fromThreads;
        {
            std::lock_guard lock(impl.crossThreadMutex);
            // Only the swap happens under the lock. The functions run after its release, so they
            // can call PostFromAnyThread themselves without deadlock.
            fromThreads.swap(impl.crossThread);
        }
        for (auto& fn : fromThreads) impl.posted.push_back(std::move(fn));
    }
    // Compared with unscaled time, so delays still expire while the time scale is 0.
    while (!impl.timers.empty() && impl.timers.top().due <= _unscaledTime) {
        impl.resumes.push_back(impl.timers.top().handle);
        impl.timers.pop();
    }
    {
        // Moves the due entries to the front and keeps both groups in order. An entry added in
        // frame 7 carries 8, so it stays put until frame 8.
        auto due = std::stable_partition(impl.nextFrame.begin(), impl.nextFrame.end(),
                                         [&](const auto& e) { return e.first <= _frameCount; });
        for (auto it = impl.nextFrame.begin(); it != due; ++it) impl.resumes.push_back(it->second);
        impl.nextFrame.erase(impl.nextFrame.begin(), due);
    }
    // Work posted while this runs runs in the same phase; the cap stops a
    // task that posts itself forever from freezing the frame.
    for (int round = 0; round < 1000 && (!impl.resumes.empty() || !impl.posted.empty()); ++round) {
        // Swapped out first because resumed code may push into the same vector. What it adds runs
        // in the next round; anything left after the cap stays queued for the next frame.
        auto resumes = std::exchange(impl.resumes, {});
        for (auto h : resumes) h.resume();
        auto posted = std::exchange(impl.posted, {});
        for (auto& fn : posted) fn();
    }
}

// ---- destruction

void Engine::QueueDestroy(GameObject& object) { _impl->destroyObjects.emplace_back(&object); }
void Engine::QueueDestroy(Component& component) { _impl->destroyComponents.emplace_back(&component); }

void Engine::EndOfFrame() {
    Impl& impl = *_impl;
    // OnDestroy may destroy more: repeat until the queues stay empty.
    for (int round = 0; round < 64 && (!impl.destroyObjects.empty() || !impl.destroyComponents.empty()); ++round) {
        auto objects = std::exchange(impl.destroyObjects, {});
        auto components = std::exchange(impl.destroyComponents, {});
        // Callbacks for the whole batch run before anything in it is freed, so an OnDestroy can
        // still reach the others. The handles are asked again in each pass, since the target may
        // be gone by then.
        for (auto& h : objects) {
            if (GameObject* o = h.Get()) o->RunDestroyCallbacks();
        }
        for (auto& h : components) {
            if (Component* c = h.Get()) c->RunDestroy();
        }
        for (auto& h : components) {
            if (Component* c = h.Get()) {
                auto& list = c->_owner->_components;
                std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
            }
        }
        for (auto& h : objects) {
            if (GameObject* o = h.Get()) {
                // Ownership ends in this local, so the object is freed at the closing brace.
                std::unique_ptr<GameObject> dead = o->DetachFromOwner();
            }
        }
    }
    _scenes->RunPending();
}

namespace Detail {

// Without an engine the coroutine runs at once on the caller's stack; otherwise it waits for the
// task phase. The queue is not locked, so calls must come from the engine's thread.
void PostResume(std::coroutine_handle<> h) {
    if (g_current == nullptr) {
        h.resume();
        return;
    }
    g_current->_impl->resumes.push_back(h);
}

void ResumeAfter(double seconds, std::coroutine_handle<> h) {
    if (g_current == nullptr) throw std::logic_error("Delay needs a running Engine");
    Engine::Impl& impl = *g_current->_impl;
    // At unscaled time 12.0 a delay of 1.5 is due at 13.5, and a negative one counts as 0 and is
    // due at 12.0. timerOrder keeps equal due times in call order.
    impl.timers.push({g_current->_unscaledTime + std::max(0.0, seconds), impl.timerOrder++, h});
}

void ResumeNextFrame(std::coroutine_handle<> h) {
    if (g_current == nullptr) throw std::logic_error("NextFrame needs a running Engine");
    // Before the first Tick the count is 0, so the coroutine resumes in frame 1.
    g_current->_impl->nextFrame.emplace_back(g_current->_frameCount + 1, h);
}

void ReportUnobservedFailure(std::exception_ptr error) noexcept {
    PlatformLog::Write(LogChannel::Error, "A task nobody awaited failed: " + PlatformLog::DescribeException(error));
}

} // namespace Detail
} // namespace Brindlecove::Core
