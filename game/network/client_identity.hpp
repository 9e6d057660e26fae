// SPDX-License-Identifier: MIT
#pragma once

#include <string>

// What the client tells the servers about itself in the "version" and
// "platform" options.
namespace Brindlecove::Network {

// The application's version text (the build-version label shows the same).
[[nodiscard]] const std::string& ApplicationVersion();
// The running platform as the engine names it: "LinuxPlayer", "WindowsPlayer", "OSXPlayer".
[[nodiscard]] const std::string& PlatformName();

} // namespace Brindlecove::Network
