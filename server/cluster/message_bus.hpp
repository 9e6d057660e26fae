// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Brindlecove::Server {

class MessageBus;

// Unsubscribes on destruction; move-only.
class BusSubscription {
public:
    BusSubscription() = default;
    BusSubscription(MessageBus* bus, std::uint64_t id) : _bus(bus), _id(id) {}
    BusSubscription(BusSubscription&& other) noexcept : _bus(other._bus), _id(other._id) { other._bus = nullptr; }
    BusSubscription& operator=(BusSubscription&& other) noexcept;
    BusSubscription(const BusSubscription&) = delete;
    BusSubscription& operator=(const BusSubscription&) = delete;
    ~BusSubscription() { Reset(); }
    void Reset();

private:
    MessageBus* _bus = nullptr;
    std::uint64_t _id = 0;
};

// Channels between nodes (matchmaker → game server: "expect this room id").
// A handler may run on the publisher's thread: it must hand work to its own
// thread or guard what it touches.
class MessageBus {
public:
    using Handler = std::function<void(std::string_view payload)>;
    virtual ~MessageBus() = default;
    virtual void Publish(std::string_view channel, std::string_view payload) = 0;
    [[nodiscard]] virtual BusSubscription Subscribe(std::string_view channel, Handler handler) = 0;

protected:
    friend class BusSubscription;
    virtual void Unsubscribe(std::uint64_t id) = 0;
};

// The channel on which a game server hears which room ids to expect.
[[nodiscard]] std::string GameServerChannel(std::string_view serverId);

} // namespace Brindlecove::Server
