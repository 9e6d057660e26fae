// SPDX-License-Identifier: MIT
#include "engine/diagnostics/build_info.hpp"

#include <sys/utsname.h>

namespace Brindlecove::Diagnostics {

// Turns the build's compile-time macros and the running system's uname data into text, which
// RunHeader joins into one line.
std::string_view BuildVersion() noexcept { return BC_BUILD_VERSION; }

std::string BuildDescription() { return std::string(BC_BUILD_COMMIT) + " " + BC_BUILD_TYPE; }

std::string OperatingSystem()
{
    utsname name{};
    // A failed query still yields a text, so RunHeader has something to print.
    if (::uname(&name) != 0)
        return "unknown system";
    return std::string(name.sysname) + " " + name.release + " " + name.machine;
}

std::string RunHeader(std::string_view program, std::string_view logFile)
{
    std::string line(program);
    line += ' ';
    line += BuildVersion();
    line += " build ";
    line += BuildDescription();
    line += " on ";
    line += OperatingSystem();
    line += "; log file ";
    // Wrapping the literal gives both branches the same type.
    line += logFile.empty() ? std::string_view("(none)") : logFile;
    return line;
}

} // namespace Brindlecove::Diagnostics
