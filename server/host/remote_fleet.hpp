// SPDX-License-Identifier: MIT
#pragma once

#include "server/cluster/allocator.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace Brindlecove::Server {

class HttpEndpoint;
class Logger;
class MessageBus;
class BusSubscription;
class ExpectedRooms;

// Header that carries the registration secret on every fleet request.
inline constexpr std::string_view SecretHeader = "X-Brindlecove-Secret";

// Equal texts in time that does not depend on where they differ.
[[nodiscard]] bool SameSecret(std::string_view a, std::string_view b) noexcept;

// "http://host:port" -> host and port.
struct HttpAddress {
    std::string host;
    std::uint16_t port = 0;
};
[[nodiscard]] std::optional<HttpAddress> ParseHttpUrl(std::string_view url) noexcept;

// Matchmaker side: game servers in other processes register over HTTP
// (register, heartbeat, deregister) with the shared secret, and hear the room
// ids allocated to them by an HTTP call to their own endpoint, made from a
// worker thread so the rooms never wait on the network.
class RemoteFleet {
public:
    RemoteFleet(GameServerAllocator& allocator, MessageBus& bus, Logger& log, std::string secret);
    ~RemoteFleet();
    RemoteFleet(const RemoteFleet&) = delete;
    RemoteFleet& operator=(const RemoteFleet&) = delete;

    void AddRoutes(HttpEndpoint& http);

private:
    struct Member;
    struct Call {
        HttpAddress to;
        std::string roomId;
    };
    void Worker();

    GameServerAllocator& _allocator;
    MessageBus& _bus;
    Logger& _log;
    std::string _secret;
    std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<Call> _calls;
    std::map<std::string, std::unique_ptr<Member>> _members;
    bool _stopping = false;
    std::thread _worker;
};

// Game-server side: the route on which the matchmaker names the room ids
// allocated to this server.
void AddExpectRoute(HttpEndpoint& http, ExpectedRooms& expected, std::string secret);

// Game-server side: registers with a matchmaker in another process, keeps
// the heartbeat and receives the room ids to expect.
class FleetMember {
public:
    FleetMember(HttpAddress matchmaker, std::string secret, GameServerInfo self, std::uint16_t httpPort, Logger& log);
    ~FleetMember(); // Stop()
    FleetMember(const FleetMember&) = delete;
    FleetMember& operator=(const FleetMember&) = delete;

    void Start();
    void Stop();
    [[nodiscard]] bool Registered() const noexcept;

private:
    bool Post(std::string_view path, const std::string& body);
    void Loop();

    HttpAddress _matchmaker;
    std::string _secret;
    GameServerInfo _self;
    std::uint16_t _httpPort;
    Logger& _log;
    mutable std::mutex _mutex;
    std::condition_variable _wake;
    bool _stopping = false;
    bool _registered = false;
    std::thread _thread;
};

} // namespace Brindlecove::Server
