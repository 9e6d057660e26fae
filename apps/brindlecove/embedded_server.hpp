// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Brindlecove::App {

// The matchmaker and game roles run inside this client, on loopback, so that
// one machine plays without a separate server. Stops with the object.
class EmbeddedServer {
public:
    virtual ~EmbeddedServer() = default;
    [[nodiscard]] virtual std::string Endpoint() const = 0;
};

// The local game server listens next to the local matchmaker, on port + 1,
// where a stand-alone server running both roles has its game rooms too.
[[nodiscard]] constexpr std::uint16_t LocalGamePort(std::uint16_t port) noexcept
{
    return static_cast<std::uint16_t>(port + 1);
}

// True when something accepts TCP connections at 127.0.0.1:port.
[[nodiscard]] bool SomethingListens(std::uint16_t port);

// Starts the embedded server on 127.0.0.1:port unless something already
// listens there (a second client on the same machine uses the first one's
// server). Nullptr when nothing was started (already served, or the build
// has no embedded server); a failure to start is logged. allowAnyRoomId lets
// the game server open rooms nobody allocated (the development shortcut
// that meets without a lobby).
[[nodiscard]] std::unique_ptr<EmbeddedServer> StartEmbeddedServerIfNeeded(std::uint16_t port, bool allowAnyRoomId);

// This machine's local server, for as long as the client runs. The first
// client on the machine starts it and the others use it; when the client
// that ran it quits, the next create or join of another one starts a server
// of its own there (and says so in the log), so the players on the machine
// keep playing.
class LocalServerKeeper {
public:
    // Starts the server unless another client's answers already.
    LocalServerKeeper(std::uint16_t port, bool allowAnyRoomId);
    ~LocalServerKeeper();
    LocalServerKeeper(const LocalServerKeeper&) = delete;
    LocalServerKeeper& operator=(const LocalServerKeeper&) = delete;

    // True when a local server answers, started here now if need be; false
    // when none answers and none could be started (the port taken by
    // something else, a build without the embedded server).
    [[nodiscard]] bool EnsureServed();
    // This client runs the server (from the start or since it took over).
    [[nodiscard]] bool RunsHere() const noexcept { return _server != nullptr; }

private:
    std::uint16_t _port;
    bool _allowAnyRoomId;
    std::unique_ptr<EmbeddedServer> _server;
};

} // namespace Brindlecove::App
