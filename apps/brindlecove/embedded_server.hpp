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

// True when something accepts TCP connections at 127.0.0.1:port.
[[nodiscard]] bool SomethingListens(std::uint16_t port);

// Starts the embedded server on 127.0.0.1:port unless something already
// listens there (a second client on the same machine uses the first one's
// server). Nullptr when nothing was started (already served, or the build
// has no embedded server); a failure to start is logged.
[[nodiscard]] std::unique_ptr<EmbeddedServer> StartEmbeddedServerIfNeeded(std::uint16_t port);

} // namespace Brindlecove::App
