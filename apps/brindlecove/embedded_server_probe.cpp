// SPDX-License-Identifier: MIT
#include "apps/brindlecove/embedded_server.hpp"

#include "game/services/logger.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Brindlecove::App {

// Tests with a TCP connect to loopback whether a local server is there, and keeps one available
// while the client runs. The keeper's constructor makes the first attempt at a start. EnsureServed
// repeats it on demand and probes both before and after, because the port can change hands between
// clients at any moment. A null _server means this client runs none itself, not that none answers.
bool SomethingListens(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // Loopback answers at once: accepted, or refused with nothing there.
    const bool listening = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return listening;
}

LocalServerKeeper::LocalServerKeeper(std::uint16_t port, bool allowAnyRoomId)
    : _port(port), _allowAnyRoomId(allowAnyRoomId), _server(StartEmbeddedServerIfNeeded(port, allowAnyRoomId))
{
}

LocalServerKeeper::~LocalServerKeeper() = default;

bool LocalServerKeeper::EnsureServed()
{
    // A server owned here counts as served without a probe, so the connect is only made when
    // _server is null.
    if (_server != nullptr || SomethingListens(_port))
        return true;
    _server = StartEmbeddedServerIfNeeded(_port, _allowAnyRoomId);
    if (_server != nullptr) {
        Logger::Info("The local server this client used has stopped (its client quit); this client now runs its own",
                     LogData::Record({{"endpoint", _server->Endpoint()}}), false);
        return true;
    }
    // Another client of the machine may have taken over a moment earlier.
    if (SomethingListens(_port))
        return true;
    Logger::Warn("The local server has stopped and none could be started", LogData::Record({{"port", _port}}), false);
    return false;
}

} // namespace Brindlecove::App
