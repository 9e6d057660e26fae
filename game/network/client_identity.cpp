// SPDX-License-Identifier: MIT
#include "game/network/client_identity.hpp"

#include "engine/platform/platform.hpp"

namespace Brindlecove::Network {

// Asks the platform layer for the version and platform name once each, on first use, and returns
// references to the kept strings.
const std::string& ApplicationVersion()
{
    static const std::string version(Platform::ApplicationVersion());
    return version;
}

const std::string& PlatformName()
{
    static const std::string name(Platform::RunningPlatform());
    return name;
}

} // namespace Brindlecove::Network
