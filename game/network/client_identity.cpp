// SPDX-License-Identifier: MIT
#include "game/network/client_identity.hpp"

namespace Brindlecove::Network {

const std::string& ApplicationVersion()
{
    static const std::string version = BC_APPLICATION_VERSION;
    return version;
}

const std::string& PlatformName()
{
#if defined(_WIN32)
    static const std::string name = "WindowsPlayer";
#elif defined(__APPLE__)
    static const std::string name = "OSXPlayer";
#else
    static const std::string name = "LinuxPlayer";
#endif
    return name;
}

} // namespace Brindlecove::Network
