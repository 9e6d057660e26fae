// SPDX-License-Identifier: MIT
#pragma once

#include "server/cluster/allocator.hpp"
#include "server/cluster/invitation_code.hpp"
#include "server/cluster/message_bus.hpp"

#include <map>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

namespace Brindlecove::Server {

// Holds invitation codes, message handlers and game-server slots in the memory of one process,
// behind the abstract interfaces. The allocator announces its choices through the bus it is given,
// while the directory works alone. Each class takes its own mutex in its operations, so calls may
// come from several threads. Nothing is written to disk, so the contents end with the objects.
class InMemoryInvitationCodeDirectory final : public InvitationCodeDirectory {
public:
    [[nodiscard]] bool Claim(std::string_view code, std::string_view node) override;
    void Release(std::string_view code, std::string_view node) override;
    [[nodiscard]] std::optional<std::string> Owner(std::string_view code) const override;

private:
    mutable std::mutex _mutex;
    // Code to owning node. The transparent comparator lets find take a string_view without
    // building a string.
    std::map<std::string, std::string, std::less<>> _owners;
};

// Delivers synchronously on the publisher's thread.
class InMemoryMessageBus final : public MessageBus {
public:
    void Publish(std::string_view channel, std::string_view payload) override;
    [[nodiscard]] BusSubscription Subscribe(std::string_view channel, Handler handler) override;

private:
    // Reached through BusSubscription, a friend of the base class, rather than called by
    // subscribers.
    void Unsubscribe(std::uint64_t id) override;

    std::mutex _mutex;
    std::uint64_t _nextId = 1;
    std::multimap<std::string, std::pair<std::uint64_t, std::shared_ptr<Handler>>, std::less<>> _handlers;
};

class InMemoryAllocator final : public GameServerAllocator {
public:
    explicit InMemoryAllocator(MessageBus& bus, std::chrono::seconds heartbeatTimeout = std::chrono::seconds(15));

    void Register(const GameServerInfo& server, TimePoint now) override;
    void Heartbeat(std::string_view serverId, TimePoint now) override;
    void Deregister(std::string_view serverId) override;
    [[nodiscard]] AllocationResult Allocate(std::string_view roomId, std::string_view avoidServerId,
                                            TimePoint now) override;
    void Release(std::string_view roomId) override;
    void Adopt(std::string_view serverId, std::string_view roomId) override;
    [[nodiscard]] std::size_t ServerCount() const override;

private:
    // One registered server; the size of rooms is its number of used slots, measured against
    // info.capacity.
    struct Entry {
        GameServerInfo info;
        TimePoint lastHeartbeat;
        std::set<std::string, std::less<>> rooms;
    };
    // Takes no lock itself: the caller must hold _mutex.
    [[nodiscard]] bool Healthy(const Entry& entry, TimePoint now) const noexcept;

    // Not owned; the bus must outlive the allocator.
    MessageBus& _bus;
    std::chrono::seconds _heartbeatTimeout;
    mutable std::mutex _mutex;
    std::vector<Entry> _servers; // registration order: the first free one is picked
    // Room id to server id, the reverse of Entry::rooms. Change both under the same lock, or slots
    // and lookups drift apart.
    std::map<std::string, std::string, std::less<>> _roomToServer;
};

} // namespace Brindlecove::Server
