// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Brindlecove::Rooms {

// Move-only handle of one event handler: Unsubscribe() (or destruction)
// removes the handler. Safe when the event source is already gone.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> remove) : _remove(std::move(remove)) {}
    Subscription(Subscription&& other) noexcept : _remove(std::exchange(other._remove, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Unsubscribe();
            _remove = std::exchange(other._remove, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Unsubscribe(); }

    void Unsubscribe() {
        if (auto remove = std::exchange(_remove, {})) remove();
    }
    // Keeps the handler for the life of the source; returns the remove action
    // for callers that keep their own list of unsubscribe actions.
    [[nodiscard]] std::function<void()> Release() noexcept { return std::exchange(_remove, {}); }
    [[nodiscard]] bool Active() const noexcept { return static_cast<bool>(_remove); }

private:
    std::function<void()> _remove;
};

// A list of handlers that survives handlers being added or removed while it
// fires (a removed handler is not called again, an added one from the next call on).
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    [[nodiscard]] Subscription Add(Handler handler) {
        const auto id = ++_state->nextId;
        _state->handlers.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return Subscription([weak = std::weak_ptr<State>(_state), id] {
            if (auto state = weak.lock()) {
                std::erase_if(state->handlers, [id](const Entry& e) { return e.id == id; });
            }
        });
    }

    void Fire(Args... args) {
        auto snapshot = _state->handlers;
        auto keep = _state;
        for (const auto& entry : snapshot) {
            const bool live = std::any_of(keep->handlers.begin(), keep->handlers.end(),
                                          [&](const Entry& e) { return e.id == entry.id; });
            if (live) (*entry.handler)(args...);
        }
    }

    void Clear() noexcept { _state->handlers.clear(); }
    [[nodiscard]] std::size_t Count() const noexcept { return _state->handlers.size(); }

private:
    struct Entry {
        unsigned long long id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Entry> handlers;
        unsigned long long nextId = 0;
    };
    std::shared_ptr<State> _state = std::make_shared<State>();
};

} // namespace Brindlecove::Rooms
