// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Brindlecove::Core {

namespace Detail {
struct EventSlotBase {
    bool alive = true;
    virtual ~EventSlotBase() = default;
};
struct EventCoreBase {
    virtual ~EventCoreBase() = default;
    virtual void Remove(EventSlotBase* slot) noexcept = 0;
};
} // namespace Detail

// Move-only scoped subscription: unsubscribes when destroyed or on
// Unsubscribe(). Safe to outlive the event it came from.
class Subscription {
public:
    Subscription() noexcept = default;
    Subscription(std::weak_ptr<Detail::EventCoreBase> core, Detail::EventSlotBase* slot) noexcept
        : _core(std::move(core)), _slot(slot) {}
    Subscription(Subscription&& other) noexcept
        : _core(std::move(other._core)), _slot(std::exchange(other._slot, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Unsubscribe();
            _core = std::move(other._core);
            _slot = std::exchange(other._slot, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Unsubscribe(); }

    void Unsubscribe() noexcept {
        if (auto core = _core.lock(); core && _slot) {
            core->Remove(_slot);
        }
        _core.reset();
        _slot = nullptr;
    }
    // Lets go without unsubscribing: the listener stays for the event's life.
    void Release() noexcept {
        _core.reset();
        _slot = nullptr;
    }
    // True while the listener is still attached to a living event.
    [[nodiscard]] bool IsConnected() const noexcept { return _slot != nullptr && !_core.expired(); }

private:
    std::weak_ptr<Detail::EventCoreBase> _core;
    Detail::EventSlotBase* _slot = nullptr;
};

// Multicast event. Listeners run in subscription order. Invoke() survives
// listeners (and the event itself) going away during the call: a listener
// removed mid-call is skipped, one added mid-call runs from the next Invoke().
template <class... Args>
class Event {
public:
    using Listener = std::function<void(Args...)>;

    Event() : _core(std::make_shared<Core>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    Event(Event&&) noexcept = default;
    Event& operator=(Event&&) noexcept = default;

    [[nodiscard]] Subscription Subscribe(Listener listener) {
        auto slot = std::make_unique<Slot>();
        slot->listener = std::move(listener);
        Slot* raw = slot.get();
        _core->slots.push_back(std::move(slot));
        return Subscription(std::weak_ptr<Detail::EventCoreBase>(_core), raw);
    }

    // Keeps the listener attached for the event's whole life (no handle).
    void SubscribeForever(Listener listener) { Subscribe(std::move(listener)).Release(); }

    void Invoke(Args... args) const {
        std::shared_ptr<Core> core = _core; // keeps the list alive if the owner dies mid-call
        const std::size_t count = core->slots.size();
        ++core->depth;
        struct DepthGuard {
            Core& core;
            ~DepthGuard() {
                if (--core.depth == 0) core.Compact();
            }
        } guard{*core};
        for (std::size_t i = 0; i < count; ++i) {
            Slot* slot = core->slots[i].get();
            if (slot->alive) slot->listener(args...);
        }
    }
    void operator()(Args... args) const { Invoke(std::forward<Args>(args)...); }

    [[nodiscard]] std::size_t ListenerCount() const noexcept {
        std::size_t n = 0;
        for (const auto& slot : _core->slots) n += slot->alive ? 1 : 0;
        return n;
    }
    void Clear() noexcept {
        for (auto& slot : _core->slots) slot->alive = false;
        if (_core->depth == 0) _core->Compact();
    }

private:
    struct Slot : Detail::EventSlotBase {
        Listener listener;
    };
    struct Core : Detail::EventCoreBase {
        std::vector<std::unique_ptr<Slot>> slots;
        int depth = 0;
        void Remove(Detail::EventSlotBase* target) noexcept override {
            target->alive = false;
            if (depth == 0) Compact();
        }
        void Compact() noexcept {
            std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return !s->alive; });
        }
    };
    std::shared_ptr<Core> _core;
};

} // namespace Brindlecove::Core
