// SPDX-License-Identifier: MIT
#include "tests/game/support/tcp_relay.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace Brindlecove::TestSupport {

// One relayed connection, shared by the list and its relay thread. The flags are set from outside,
// while the sockets are closed only by the thread, so no descriptor is closed under a running
// poll.
struct TcpRelay::Pair {
    int client = -1;
    int server = -1;
    std::atomic<bool> cut{false};
    std::atomic<bool> reset{false};
};

namespace {

sockaddr_in Loopback(std::uint16_t port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

} // namespace

TcpRelay::TcpRelay(std::uint16_t targetPort) : _targetPort(targetPort)
{
    _listener = ::socket(AF_INET, SOCK_STREAM, 0);
    const int yes = 1;
    ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = Loopback(0);
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(_listener, 16) != 0)
        throw std::runtime_error("TcpRelay: cannot listen on loopback");
    socklen_t length = sizeof address;
    ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length);
    _port = ntohs(address.sin_port);
    // Started last, because the thread uses the listener at once.
    _acceptor = std::thread([this] { Accept(); });
}

TcpRelay::~TcpRelay()
{
    _stopping = true;
    ::shutdown(_listener, SHUT_RDWR);
    ::close(_listener);
    // Joined before Reset and the loop below, so no new pair or thread can appear while they
    // finish the existing ones.
    _acceptor.join();
    Reset();
    for (auto& thread : _threads)
        thread.join();
}

// Marks only the pairs that exist now; later connections start with the flag false.
void TcpRelay::Cut()
{
    std::lock_guard lock(_mutex);
    for (auto& pair : _pairs)
        pair->cut = true;
}

void TcpRelay::Reset()
{
    std::lock_guard lock(_mutex);
    for (auto& pair : _pairs)
        pair->reset = true;
    // Each relay thread holds its own share of its pair, so clearing the list frees nothing still
    // in use. The thread sees the flag after its current poll, which waits at most 20 ms.
    _pairs.clear();
}

void TcpRelay::Accept()
{
    while (!_stopping) {
        pollfd waiting{_listener, POLLIN, 0};
        // The 50 ms limit lets the loop look at the stop flag even when nobody connects.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        const int client = ::accept(_listener, nullptr, nullptr);
        if (client < 0)
            continue;
        const int server = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in target = Loopback(_targetPort);
        // With the target down, the client has already been accepted and then sees its connection
        // close.
        if (::connect(server, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
            ::close(server);
            ::close(client);
            continue;
        }
        auto pair = std::make_shared<Pair>();
        pair->client = client;
        pair->server = server;
        std::lock_guard lock(_mutex);
        _pairs.push_back(pair);
        _threads.emplace_back([this, pair] { Relay(pair); });
    }
}

void TcpRelay::Relay(std::shared_ptr<Pair> pair)
{
    char buffer[16384];
    bool open = true;
    while (open && !pair->reset) {
        pollfd sides[2] = {{pair->client, POLLIN, 0}, {pair->server, POLLIN, 0}};
        if (::poll(sides, 2, 20) <= 0)
            continue;
        for (int i = 0; i < 2 && open; ++i) {
            if ((sides[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
                continue;
            const ssize_t got = ::recv(sides[i].fd, buffer, sizeof buffer, 0);
            // Zero means that side closed and a negative value is an error; either one ends both
            // sides, even during a cut.
            if (got <= 0) {
                open = false;
                break;
            }
            // Checked after the read, so a cut keeps draining the socket and the sender notices no
            // stall.
            if (pair->cut) {
                if (i == 0)
                    _dropped += static_cast<std::uint64_t>(got);
                continue;
            }
            const int to = i == 0 ? pair->server : pair->client;
            // A send may take only part of the data: with 1000 bytes read and 600 sent, the next
            // round sends the other 400. MSG_NOSIGNAL turns a closed peer into an error instead of
            // a signal that would end the process.
            for (ssize_t sent = 0; sent < got;) {
                const ssize_t n = ::send(to, buffer + sent, static_cast<std::size_t>(got - sent), MSG_NOSIGNAL);
                if (n <= 0) {
                    open = false;
                    break;
                }
                sent += n;
            }
        }
    }
    ::shutdown(pair->client, SHUT_RDWR);
    ::shutdown(pair->server, SHUT_RDWR);
    ::close(pair->client);
    ::close(pair->server);
}

} // namespace Brindlecove::TestSupport
