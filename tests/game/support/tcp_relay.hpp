// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP relay on loopback in front of a server, for network cuts a socket
// does not notice: Cut() keeps every connection open and silently drops what
// either side sends (as a pulled cable does until the idle timeout),
// Reset() then ends them all at once. New connections are relayed normally.
namespace Brindlecove::TestSupport {

class TcpRelay {
public:
    explicit TcpRelay(std::uint16_t targetPort);
    ~TcpRelay();
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    [[nodiscard]] std::string Endpoint() const { return "ws://127.0.0.1:" + std::to_string(_port); }
    // From now on the open connections carry nothing.
    void Cut();
    // Closes every connection open now (both sides see the socket end).
    void Reset();
    // Bytes dropped by Cut() so far, client to server.
    [[nodiscard]] std::uint64_t DroppedTowardsServer() const noexcept { return _dropped; }

private:
    struct Pair;
    void Accept();
    void Relay(std::shared_ptr<Pair> pair);

    std::uint16_t _targetPort;
    std::uint16_t _port = 0;
    int _listener = -1;
    std::atomic<bool> _stopping{false};
    std::atomic<std::uint64_t> _dropped{0};
    std::mutex _mutex;
    std::vector<std::shared_ptr<Pair>> _pairs;
    std::vector<std::thread> _threads;
    std::thread _acceptor;
};

} // namespace Brindlecove::TestSupport
