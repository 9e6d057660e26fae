// SPDX-License-Identifier: MIT
#include "server/cluster/in_memory.hpp"

#include <algorithm>
#include <cerrno>
#include <stdexcept>
#include <sys/random.h>

namespace Brindlecove::Server {

// Provides the one-process form of the cluster services: random invitation codes and their owners,
// a message bus that calls handlers directly, and an allocator that places game rooms on
// registered servers. Allocate reserves a slot under its lock, then publishes "expect" and the
// room id on the chosen server's channel. The bus stores no messages, so a server must have
// subscribed before a room is allocated to it. Directory, bus and allocator each guard their own
// state with their own mutex, and the bus lets go of its mutex before it calls handlers.
std::string NewInvitationCode()
{
    // No O, 0, I or 1: a code read aloud or copied by hand has no look-alikes.
    static constexpr std::string_view Alphabet = InvitationCodeAlphabet;
    // 256 = 8 * 32: every byte maps to a character, each equally likely.
    static_assert(256 % Alphabet.size() == 0);
    std::string code;
    code.reserve(InvitationCodeLength);
    // Enough for a whole code in one call; a shorter read only sends the loop round again.
    unsigned char buffer[16];
    while (code.size() < InvitationCodeLength) {
        const ssize_t got = getrandom(buffer, sizeof buffer, 0);
        if (got < 0) {
            // A signal interrupted the call before it delivered bytes, so it is simply tried
            // again.
            if (errno == EINTR) continue;
            throw std::runtime_error("getrandom failed: the kernel's random source is unavailable");
        }
        for (ssize_t i = 0; i < got && code.size() < InvitationCodeLength; ++i) {
            // Byte 200, for example, gives 200 % 32 = 8, which is 'J'.
            code += Alphabet[buffer[i] % Alphabet.size()];
        }
    }
    return code;
}

// Lower-case letters fail the test, so a caller that accepts them must convert to upper case
// first.
bool IsInvitationCode(std::string_view text) noexcept
{
    return text.size() == InvitationCodeLength &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); });
}

bool InMemoryInvitationCodeDirectory::Claim(std::string_view code, std::string_view node)
{
    const std::lock_guard lock(_mutex);
    // emplace leaves an existing entry alone, so a taken code gives false, even when the same node
    // claims it twice.
    return _owners.emplace(std::string(code), std::string(node)).second;
}

void InMemoryInvitationCodeDirectory::Release(std::string_view code, std::string_view node)
{
    const std::lock_guard lock(_mutex);
    // The owner is compared so that a late release from a former owner cannot free a code another
    // node has claimed since.
    if (const auto it = _owners.find(code); it != _owners.end() && it->second == node) {
        _owners.erase(it);
    }
}

std::optional<std::string> InMemoryInvitationCodeDirectory::Owner(std::string_view code) const
{
    const std::lock_guard lock(_mutex);
    if (const auto it = _owners.find(code); it != _owners.end()) return it->second;
    return std::nullopt;
}

std::string GameServerChannel(std::string_view serverId)
{
    return "gameserver." + std::string(serverId);
}

BusSubscription& BusSubscription::operator=(BusSubscription&& other) noexcept
{
    // Without this test, a self-move would unsubscribe the handler it is meant to keep.
    if (this != &other) {
        Reset();
        _bus = other._bus;
        _id = other._id;
        // Leaves other empty, so that its destructor does not unsubscribe the id that now belongs
        // here.
        other._bus = nullptr;
    }
    return *this;
}

// Clearing _bus makes a second call, or the destructor after it, do nothing. The bus must outlive
// its active subscriptions, since this calls into it.
void BusSubscription::Reset()
{
    if (_bus != nullptr) {
        _bus->Unsubscribe(_id);
        _bus = nullptr;
    }
}

void InMemoryMessageBus::Publish(std::string_view channel, std::string_view payload)
{
    // Copy the handlers out so one may unsubscribe (or publish) during the call.
    std::vector<std::shared_ptr<Handler>> handlers;
    {
        const std::lock_guard lock(_mutex);
        const auto [first, last] = _handlers.equal_range(channel);
        // Handlers of one channel come out in the order they subscribed. The shared pointer keeps
        // a handler alive through its call even if it is unsubscribed meanwhile.
        for (auto it = first; it != last; ++it) handlers.push_back(it->second.second);
    }
    for (const auto& handler : handlers) (*handler)(payload);
}

BusSubscription InMemoryMessageBus::Subscribe(std::string_view channel, Handler handler)
{
    const std::lock_guard lock(_mutex);
    const std::uint64_t id = _nextId++;
    _handlers.emplace(std::string(channel), std::make_pair(id, std::make_shared<Handler>(std::move(handler))));
    return BusSubscription(this, id);
}

// The map is keyed by channel and the id sits in the value, hence the walk over all entries. An
// unknown id changes nothing.
void InMemoryMessageBus::Unsubscribe(std::uint64_t id)
{
    const std::lock_guard lock(_mutex);
    for (auto it = _handlers.begin(); it != _handlers.end(); ++it) {
        if (it->second.first == id) {
            _handlers.erase(it);
            return;
        }
    }
}

InMemoryAllocator::InMemoryAllocator(MessageBus& bus, std::chrono::seconds heartbeatTimeout)
    : _bus(bus), _heartbeatTimeout(heartbeatTimeout)
{
}

// The limit is inclusive: with a timeout of 15 s, a heartbeat exactly 15 s old still counts. A
// server past it stays registered and becomes eligible again with its next heartbeat.
bool InMemoryAllocator::Healthy(const Entry& entry, TimePoint now) const noexcept
{
    return now - entry.lastHeartbeat <= _heartbeatTimeout;
}

void InMemoryAllocator::Register(const GameServerInfo& server, TimePoint now)
{
    const std::lock_guard lock(_mutex);
    for (Entry& entry : _servers) {
        if (entry.info.id == server.id) {
            // Only the details are replaced; entry.rooms stays, so slots already taken still count
            // after a repeated Register.
            entry.info = server;
            entry.lastHeartbeat = now;
            return;
        }
    }
    _servers.push_back(Entry{server, now, {}});
}

void InMemoryAllocator::Heartbeat(std::string_view serverId, TimePoint now)
{
    const std::lock_guard lock(_mutex);
    for (Entry& entry : _servers) {
        if (entry.info.id == serverId) entry.lastHeartbeat = now;
    }
}

void InMemoryAllocator::Deregister(std::string_view serverId)
{
    const std::lock_guard lock(_mutex);
    const auto it = std::find_if(_servers.begin(), _servers.end(),
                                 [&](const Entry& e) { return e.info.id == serverId; });
    if (it == _servers.end()) return;
    // Clears the reverse entries first, while the room list still exists, so no room keeps
    // pointing to a removed server.
    for (const std::string& room : it->rooms) _roomToServer.erase(room);
    _servers.erase(it);
}

AllocationResult InMemoryAllocator::Allocate(std::string_view roomId, std::string_view avoidServerId, TimePoint now)
{
    AllocationResult result;
    {
        const std::lock_guard lock(_mutex);
        // The old slot is freed before the search, so a server with capacity 1 that holds this
        // very room can be picked again. If no server qualifies afterwards, the room is left
        // without a slot.
        if (const auto it = _roomToServer.find(roomId); it != _roomToServer.end()) {
            for (Entry& entry : _servers) {
                if (entry.info.id == it->second) entry.rooms.erase(std::string(roomId));
            }
            _roomToServer.erase(it);
        }
        Entry* chosen = nullptr;
        Entry* fallback = nullptr;
        for (Entry& entry : _servers) {
            // A capacity of 0 rules a server out entirely.
            if (!Healthy(entry, now) || entry.rooms.size() >= entry.info.capacity) continue;
            if (entry.info.id != avoidServerId) {
                chosen = &entry;
                break;
            }
            // The avoided server is only remembered while the search goes on. With A avoided and B
            // full, the loop ends with no choice and A is used.
            if (fallback == nullptr) fallback = &entry;
        }
        if (chosen == nullptr) chosen = fallback;
        if (chosen == nullptr) return result;
        chosen->rooms.emplace(roomId);
        _roomToServer.emplace(std::string(roomId), chosen->info.id);
        result.allocated = true;
        result.serverId = chosen->info.id;
        result.address = chosen->info.address;
        result.port = chosen->info.port;
        result.secure = chosen->info.secure;
    }
    // Outside the lock: the game server's handler may call back (Release).
    _bus.Publish(GameServerChannel(result.serverId), "expect " + std::string(roomId));
    return result;
}

void InMemoryAllocator::Release(std::string_view roomId)
{
    const std::lock_guard lock(_mutex);
    const auto it = _roomToServer.find(roomId);
    // An unknown or already released room is ignored, so releasing twice does no harm.
    if (it == _roomToServer.end()) return;
    for (Entry& entry : _servers) {
        if (entry.info.id == it->second) entry.rooms.erase(std::string(roomId));
    }
    _roomToServer.erase(it);
}

void InMemoryAllocator::Adopt(std::string_view serverId, std::string_view roomId)
{
    const std::lock_guard lock(_mutex);
    for (Entry& entry : _servers) {
        if (entry.info.id != serverId) continue;
        // Capacity is not checked, as the room already exists there. The server may end up above
        // its limit, and the >= test in Allocate then keeps new rooms away.
        entry.rooms.emplace(roomId);
        _roomToServer[std::string(roomId)] = entry.info.id;
        return;
    }
}

std::size_t InMemoryAllocator::ServerCount() const
{
    const std::lock_guard lock(_mutex);
    return _servers.size();
}

} // namespace Brindlecove::Server
