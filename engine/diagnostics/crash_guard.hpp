// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Diagnostics {

// Leaves a trace when the process dies of a fatal signal (SIGSEGV, SIGABRT,
// SIGBUS, SIGFPE, SIGILL) or std::terminate: one last line appended to the
// log file and to stderr, and a marker file next to the log holding the same
// line, so that the next start can say the last run ended unexpectedly. The
// signal handler only calls async-signal-safe functions (clock_gettime, open,
// write, close) on buffers prepared by Install, then lets the signal kill the
// process as it would have (core dumps stay as configured).
class CrashGuard {
public:
    // The marker of a log file: "<log file>.crashed".
    [[nodiscard]] static std::filesystem::path MarkerFor(const std::filesystem::path& logFile);
    // The last line a crashed run left in the marker next to `logFile`, and
    // removes the marker; nullopt when the last run did not crash. At most
    // 4 KiB of the marker are read: it is outside input.
    [[nodiscard]] static std::optional<std::string> TakeMarker(const std::filesystem::path& logFile);
    // Installs the handlers (again: only updates the paths and the prefix).
    // The last line reads "<UTC time> <linePrefix>"<reason>"", so it
    // matches the program's own log lines. Paths longer than 1 KiB are
    // refused with std::invalid_argument: the handler has no room for them.
    static void Install(const std::filesystem::path& logFile, std::string_view linePrefix);
    // The last line as the handler writes it, for a given time and reason
    // (tests; the handler formats it without allocating).
    [[nodiscard]] static std::string FormatLastLine(long long unixMillis, std::string_view reason);
};

} // namespace Brindlecove::Diagnostics
