// SPDX-License-Identifier: MIT
// Builds without the server library: the client needs a server elsewhere.
#include "apps/brindlecove/embedded_server.hpp"

#include "game/services/logger.hpp"

namespace Brindlecove::App {

std::unique_ptr<EmbeddedServer> StartEmbeddedServerIfNeeded(std::uint16_t port, bool)
{
    if (!SomethingListens(port))
        Logger::Warn("No server answers on the local port and this build has no embedded server; start brindlecove-server");
    return nullptr;
}

} // namespace Brindlecove::App
