// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/event.hpp"

namespace Brindlecove::Core {
namespace {

// Pins down when an Event calls its listeners and how a Subscription controls their lifetime.
// Subscribe returns an owner whose destruction removes the listener, and Invoke runs the connected
// ones in order of subscription. The later tests change the list, or destroy the event itself,
// from inside a running call.
TEST(Event, ListenersRunInOrderAndUnsubscribeOnDestruction) {
    Event<int> event;
    std::vector<int> calls;
    auto first = event.Subscribe([&](int v) { calls.push_back(v * 10 + 1); });
    {
        auto second = event.Subscribe([&](int v) { calls.push_back(v * 10 + 2); });
        event.Invoke(1);
    }
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<int>{11, 12, 21}));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST(Event, ListenersLeavingAndJoiningDuringTheCall) {
    Event<> event;
    std::vector<std::string> calls;
    std::optional<Subscription> self;
    std::optional<Subscription> later;
    std::vector<Subscription> added;
    self = event.Subscribe([&] {
        calls.push_back("self");
        // The lambda goes on using its captures after dropping its own subscription, so Invoke has
        // to keep the running callable alive until it returns.
        self.reset(); // leaves during its own call
        later.reset(); // and removes one that has not run yet
        added.push_back(event.Subscribe([&] { calls.push_back("added"); }));
    });
    later = event.Subscribe([&] { calls.push_back("later"); });
    auto stays = event.Subscribe([&] { calls.push_back("stays"); });

    event.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "stays"}));
    calls.clear();
    event.Invoke();
    // A listener added during a call waits for the next one, and then runs after those already
    // there.
    EXPECT_EQ(calls, (std::vector<std::string>{"stays", "added"}));
}

TEST(Event, SubscriptionOutlivesEventAndMovesOwnership) {
    Subscription kept;
    int calls = 0;
    {
        auto event = std::make_unique<Event<>>();
        Subscription s = event->Subscribe([&] { ++calls; });
        // Ownership moves to kept, so the end of s at the closing brace disconnects nothing.
        kept = std::move(s);
        EXPECT_FALSE(s.IsConnected());
        EXPECT_TRUE(kept.IsConnected());
        event->Invoke();
    }
    EXPECT_FALSE(kept.IsConnected());
    kept.Unsubscribe(); // harmless after the event is gone
    EXPECT_EQ(calls, 1);
}

TEST(Event, EventDestroyedByItsOwnListener) {
    auto event = std::make_unique<Event<>>();
    int calls = 0;
    auto a = event->Subscribe([&] {
        ++calls;
        event.reset();
    });
    auto b = event->Subscribe([&] { ++calls; });
    event->Invoke();
    // The listener that has not run yet is still called after the event is gone, and both
    // subscriptions may safely outlive it.
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(a.IsConnected());
}

} // namespace
} // namespace Brindlecove::Core
