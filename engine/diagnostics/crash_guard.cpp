// SPDX-License-Identifier: MIT
#include "engine/diagnostics/crash_guard.hpp"

#include <cxxabi.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

namespace Brindlecove::Diagnostics {
namespace {

// Records a fatal signal or an uncaught exception as one formatted line, and hands that line to a
// later start. Install checks and copies the paths and prefix into static buffers, then registers
// the handlers. OnFatalSignal and OnTerminate both end in Report, which formats into a shared
// static buffer and writes to stderr, the log and the marker. On a later start TakeMarker reads
// the marker, deletes it and cleans up the text.
constexpr std::size_t kPathBytes = 1024;
constexpr std::size_t kPrefixBytes = 256;
constexpr std::size_t kReasonBytes = 200;
// The sum is 520 bytes. Time, quotes and newline need 28 for a four-digit year, so the 64 leaves
// room beside a full prefix and reason.
constexpr std::size_t kLineBytes = 64 + kPrefixBytes + kReasonBytes;
constexpr std::size_t kMarkerReadBytes = 4096;
// 64 KiB of alternate stack: a stack overflow is a SIGSEGV too, and its
// handler needs a stack of its own (MINSIGSTKSZ is 2 KiB on x86-64).
constexpr std::size_t kAltStackBytes = 64 * 1024;

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

// These buffers are static so that reporting needs no heap, which may be locked or damaged when a
// signal arrives.
char g_logPath[kPathBytes];
char g_markerPath[kPathBytes];
char g_prefix[kPrefixBytes];
char g_line[kLineBytes];
alignas(16) char g_altStack[kAltStackBytes];
std::atomic<bool> g_installed{false};
// Set by the first thread that reports; a terminate handler reports before
// abort() so that the SIGABRT it raises does not report a second time.
std::atomic<bool> g_reported{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Appends to a fixed buffer without allocating; cuts at the end.
struct LineBuffer {
    char* data;
    std::size_t capacity;
    std::size_t size = 0;

    void Put(char c) noexcept
    {
        // The last byte stays unused, so a 520-byte buffer takes at most 519 characters. No
        // terminator is added; callers use size.
        if (size + 1 < capacity)
            data[size++] = c;
    }
    void Put(const char* text) noexcept
    {
        for (; *text != '\0'; ++text)
            Put(*text);
    }
    // Expects a value of zero or more. Digits come out lowest first and are then emitted backwards
    // after the zero padding: 7 at width 2 gives "07". The do loop makes 0 print a digit as well.
    void Digits(long long value, int width) noexcept
    {
        char digits[24];
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0 && n < 20);
        for (int i = n; i < width; ++i)
            Put('0');
        while (n > 0)
            Put(digits[--n]);
    }
};

// Days since 1970-01-01 to a civil date (proleptic Gregorian), without gmtime:
// gmtime_r is not async-signal-safe.
void CivilFromDays(long long days, long long& year, int& month, int& day) noexcept
{
    // Counts from 1 March of year 0, so that a leap day falls at the end of the counted year. Day
    // 0 becomes 719468: era 4, day 135080 of the era, year 369, day 306, month index 10, which
    // comes out as 1 January 1970.
    days += 719468;
    // An era is 400 years, or 146097 days. The adjustment for negative values makes the division
    // round down instead of toward zero.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the counted year that began the March before, so they need
    // one year added.
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

std::size_t FormatLine(char* out, std::size_t capacity, long long unixMillis, const char* prefix,
                       const char* reason) noexcept
{
    LineBuffer line{out, capacity};
    const long long seconds = unixMillis / 1000;
    const long long days = seconds / 86400;
    // For 86461005 ms this is 61 on day 1, printed as 1970-01-02T00:01:01.005Z.
    const long long secondOfDay = seconds % 86400;
    long long year = 0;
    int month = 0;
    int day = 0;
    CivilFromDays(days, year, month, day);
    line.Digits(year, 4);
    line.Put('-');
    line.Digits(month, 2);
    line.Put('-');
    line.Digits(day, 2);
    line.Put('T');
    line.Digits(secondOfDay / 3600, 2);
    line.Put(':');
    line.Digits(secondOfDay / 60 % 60, 2);
    line.Put(':');
    line.Digits(secondOfDay % 60, 2);
    line.Put('.');
    line.Digits(unixMillis % 1000, 3);
    line.Put("Z ");
    line.Put(prefix);
    line.Put('"');
    std::size_t kept = 0;
    for (const char* r = reason; *r != '\0' && kept < kReasonBytes; ++r, ++kept) {
        const auto u = static_cast<unsigned char>(*r);
        // One line, no quote of its own, no terminal escapes.
        line.Put(u < 0x20 || u == 0x7f || *r == '"' || *r == '\\' ? '?' : *r);
    }
    line.Put('"');
    line.Put('\n');
    return line.size;
}

void WriteAll(int fd, const char* data, std::size_t size) noexcept
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        // A write interrupted by a signal is retried; other errors end the attempt quietly, as
        // there is nowhere left to report them. A short write continues from where it stopped.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void WriteTo(const char* path, int flags, const char* data, std::size_t size) noexcept
{
    // Install leaves both paths empty when there is no log file; the line then goes to stderr
    // alone.
    if (path[0] == '\0')
        return;
    const int fd = ::open(path, flags | O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    WriteAll(fd, data, size);
    ::close(fd);
}

// Async-signal-safe from here down.
void Report(const char* reason) noexcept
{
    // The exchange lets exactly one caller through, which also keeps two threads from formatting
    // into g_line at once.
    if (g_reported.exchange(true))
        return;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long millis = static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    const std::size_t size = FormatLine(g_line, sizeof g_line, millis, g_prefix, reason);
    WriteAll(STDERR_FILENO, g_line, size);
    WriteTo(g_logPath, O_APPEND, g_line, size);
    // Truncating leaves only the newest crash in the marker, while the log keeps its earlier
    // lines.
    WriteTo(g_markerPath, O_TRUNC, g_line, size);
}

const char* SignalReason(int signal) noexcept
{
    // Returns string literals, so nothing has to be built inside the handler.
    switch (signal) {
    case SIGSEGV: return "fatal signal SIGSEGV (invalid memory access)";
    case SIGABRT: return "fatal signal SIGABRT (aborted)";
    case SIGBUS: return "fatal signal SIGBUS (bus error)";
    case SIGFPE: return "fatal signal SIGFPE (arithmetic error)";
    case SIGILL: return "fatal signal SIGILL (illegal instruction)";
    default: return "fatal signal";
    }
}

void OnFatalSignal(int signal)
{
    Report(SignalReason(signal));
    // SA_RESETHAND put the default action back; SA_NODEFER lets it act now.
    ::raise(signal);
}

[[noreturn]] void OnTerminate()
{
    // snprintf cuts the text to 199 characters plus the terminator, however long the exception's
    // message is.
    char reason[kReasonBytes];
    std::snprintf(reason, sizeof reason, "std::terminate without an active exception");
    if (const std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is how the stored exception's type and message are reached.
            std::rethrow_exception(current);
        } catch (const std::exception& error) {
            int status = 0;
            char* type = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
            std::snprintf(reason, sizeof reason, "std::terminate: uncaught %s: %s",
                          status == 0 && type ? type : typeid(error).name(), error.what());
            // The demangled name is malloc memory owned by the caller; on failure it is null,
            // which free accepts.
            std::free(type);
        } catch (...) {
            std::snprintf(reason, sizeof reason, "std::terminate: uncaught exception of an unknown type");
        }
    }
    Report(reason);
    std::abort();
}

void CopyInto(char* out, std::size_t capacity, std::string_view text)
{
    // Equality is refused too, because the terminator needs a byte.
    if (text.size() >= capacity)
        throw std::invalid_argument("CrashGuard: path or prefix too long for the handler's buffer");
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
}

} // namespace

std::filesystem::path CrashGuard::MarkerFor(const std::filesystem::path& logFile)
{
    std::filesystem::path marker = logFile;
    marker += ".crashed";
    return marker;
}

std::optional<std::string> CrashGuard::TakeMarker(const std::filesystem::path& logFile)
{
    const std::filesystem::path marker = MarkerFor(logFile);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(marker, ec))
        return std::nullopt;
    std::string text(kMarkerReadBytes, '\0');
    {
        std::ifstream in(marker, std::ios::binary);
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        // Shrinks the text to the bytes actually read.
        text.resize(static_cast<std::size_t>(in.gcount()));
    }
    // The inner scope has closed the stream by now. Removing the marker keeps one crash from being
    // announced at every start.
    std::filesystem::remove(marker, ec);
    // Line ends must go before the loop below, which would turn them into question marks.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '?';
    }
    // The marker's existence alone means a crash, so an empty one still returns a text and not
    // nullopt.
    if (text.empty())
        text = "(the marker holds no details)";
    return text;
}

void CrashGuard::Install(const std::filesystem::path& logFile, std::string_view linePrefix)
{
    const std::string log = logFile.string();
    // Without this case an empty log path would yield a marker named ".crashed" in the working
    // directory.
    const std::string marker = logFile.empty() ? std::string() : MarkerFor(logFile).string();
    // All lengths are checked before the first copy, so a refused call leaves the earlier settings
    // intact.
    if (log.size() >= kPathBytes || marker.size() >= kPathBytes)
        throw std::invalid_argument("CrashGuard: the log file's path is longer than 1 KiB; choose a shorter log folder");
    if (linePrefix.size() >= kPrefixBytes)
        throw std::invalid_argument("CrashGuard: line prefix longer than 255 bytes");
    // No handler runs during the copy: they are installed only after it the
    // first time, and a later Install is a deliberate re-configuration.
    CopyInto(g_logPath, kPathBytes, log);
    CopyInto(g_markerPath, kPathBytes, marker);
    CopyInto(g_prefix, kPrefixBytes, linePrefix);
    if (g_installed.exchange(true))
        return;

    // sigaltstack applies to the calling thread only, so the thread that calls Install is the one
    // that gets this stack.
    stack_t altStack{};
    altStack.ss_sp = g_altStack;
    altStack.ss_size = sizeof g_altStack;
    ::sigaltstack(&altStack, nullptr);
    struct sigaction action{};
    action.sa_handler = OnFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER | SA_ONSTACK;
    for (const int signal : kFatalSignals)
        ::sigaction(signal, &action, nullptr);
    std::set_terminate(OnTerminate);
}

std::string CrashGuard::FormatLastLine(long long unixMillis, std::string_view reason)
{
    // The copy supplies the terminator FormatLine relies on, which a string_view need not have.
    const std::string reasonText(reason);
    std::string line(kLineBytes, '\0');
    line.resize(FormatLine(line.data(), line.size(), unixMillis, g_prefix, reasonText.c_str()));
    return line;
}

} // namespace Brindlecove::Diagnostics
