// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace Brindlecove::Diagnostics {

// The project version CMake was configured with, e.g. "0.1.0".
[[nodiscard]] std::string_view BuildVersion() noexcept;
// The commit and build type of this build, e.g. "3f2a9c1d0b7e Debug" (the
// commit as it was when CMake last configured the build folder).
[[nodiscard]] std::string BuildDescription();
// The running system as uname(2) reports it, e.g. "Linux 6.1.0-18-amd64 x86_64".
[[nodiscard]] std::string OperatingSystem();
// The line every run starts its log with:
// "<program> <version> build <build> on <os>; log file <path>".
[[nodiscard]] std::string RunHeader(std::string_view program, std::string_view logFile);

} // namespace Brindlecove::Diagnostics
