// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace Brindlecove::Rooms {

// What every subscription returns. Running it removes exactly the one
// registration it came from; running it again, or after the record is gone,
// does nothing.
using UnsubscribeAction = std::function<void()>;

// A list of handlers that survives handlers being added or removed while it
// fires: additions wait for the next Invoke, removals take effect at once.
// Each handler lives in its own allocation so that a handler that subscribes
// while it runs cannot move the one that is running; an event with no
// handlers allocates nothing (a tree holds a few hundred of them).
template <class... Args>
class ChangeEvent {
public:
    using Handler = std::function<void(Args...)>;

    ChangeEvent() = default;
    ChangeEvent(const ChangeEvent&) = delete;
    ChangeEvent& operator=(const ChangeEvent&) = delete;

    // Returns a token for Remove; tokens are never reused within one event.
    std::uint64_t Add(Handler handler) {
        const std::uint64_t token = ++_lastToken;
        _slots.push_back(std::make_unique<Slot>(Slot{token, std::move(handler), false}));
        ++_live;
        return token;
    }

    // True when the token was still registered.
    bool Remove(std::uint64_t token) noexcept {
        for (auto& slot : _slots) {
            if (slot->token == token && !slot->removed) {
                slot->removed = true;
                --_live;
                if (_firing == 0) Compact();
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] bool HasHandlers() const noexcept { return _live > 0; }

    // Runs only the handler registered under `token`.
    template <class... CallArgs>
    void InvokeOne(std::uint64_t token, CallArgs&&... args) {
        for (std::size_t i = 0; i < _slots.size(); ++i) {
            Slot& slot = *_slots[i];
            if (slot.token != token) continue;
            if (!slot.removed && slot.handler) {
                ++_firing;
                slot.handler(args...);
                if (--_firing == 0) Compact();
            }
            return;
        }
    }

    template <class... CallArgs>
    void Invoke(CallArgs&&... args) {
        if (_live == 0) return;
        ++_firing;
        const std::size_t count = _slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            Slot& slot = *_slots[i];
            if (!slot.removed && slot.handler) slot.handler(args...);
        }
        if (--_firing == 0) Compact();
    }

private:
    struct Slot {
        std::uint64_t token;
        Handler handler;
        bool removed;
    };

    void Compact() noexcept {
        if (_live == _slots.size()) return;
        std::erase_if(_slots, [](const std::unique_ptr<Slot>& s) { return s->removed; });
    }

    std::vector<std::unique_ptr<Slot>> _slots;
    std::uint64_t _lastToken = 0;
    std::size_t _live = 0;
    int _firing = 0;
};

} // namespace Brindlecove::Rooms
