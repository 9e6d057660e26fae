// SPDX-License-Identifier: MIT
#include "engine/core/platform_log.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <mutex>
#include <system_error>
#include <typeinfo>

namespace Brindlecove::Core {
namespace {

// 1 MiB a file and three old ones: a long session of chatty network logs
// stays under 4 MiB on a phone.
constexpr std::uintmax_t kRotateBytes = 1u << 20;
constexpr int kKeptFiles = 3;
// A line longer than this is a value nobody reads whole; 16 KiB keeps a
// stack of nested data readable and a 20 MB value out of the file.
constexpr std::size_t kMaxLineText = 16 * 1024;

// Shared by all threads; Write and SinkOverride hold the mutex while they touch it.
struct LogState {
    std::mutex mutex;
    PlatformLog::Sink sink; // empty: the default sink
    std::ofstream file;
    std::uintmax_t fileBytes = 0;
    bool fileTried = false;
};

LogState& State() {
    // Built on first use, so code running during static initialization can log already.
    static LogState state;
    return state;
}

std::filesystem::path LogFile() { return PlatformLog::LogFile(); }

long long NowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "<color=#FF0000>" and "</color>" at `at`: their length, else 0.
std::size_t ColorTagLength(std::string_view text, std::size_t at) noexcept {
    // For "<color=#FF0000>" the '>' is at index 14, so the length is 15.
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("</color>")) return 8;
    if (!rest.starts_with("<color=")) return 0;
    const auto close = rest.find('>');
    // A tag is short; a '<color=' followed by prose is kept as it is.
    return close != std::string_view::npos && close <= 32 ? close + 1 : 0;
}

void OpenFile(LogState& s) {
    // Set before anything can fail, so a directory or file that cannot be opened is tried once and
    // later lines go to stderr only.
    s.fileTried = true;
    std::error_code ec;
    const auto dir = PlatformLog::LogDirectory();
    std::filesystem::create_directories(dir, ec);
    if (ec) return;
    const auto path = LogFile();
    s.fileBytes = std::filesystem::exists(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    // On an error file_size returns the largest possible value, which would force a rotation at
    // the first line.
    if (ec) s.fileBytes = 0;
    s.file.open(path, std::ios::app | std::ios::binary);
}

void Rotate(LogState& s) {
    s.file.close();
    std::error_code ec;
    const auto base = LogFile();
    // Goes from the oldest down so no file is overwritten before it has moved: .2 becomes .3, .1
    // becomes .2, then the current file becomes .1. The former .3 is replaced. Errors in ec are
    // passed over, since the older files may not exist yet.
    for (int i = kKeptFiles - 1; i >= 1; --i) {
        std::filesystem::rename(base.string() + "." + std::to_string(i), base.string() + "." + std::to_string(i + 1), ec);
    }
    std::filesystem::rename(base, base.string() + ".1", ec);
    s.fileBytes = 0;
    s.file.open(base, std::ios::trunc | std::ios::binary);
}

void WriteDefault(LogState& s, LogChannel channel, std::string_view text) {
    const std::string line = PlatformLog::FrameLine(channel, text, NowMillis(), PlatformLog::ThreadNumber());
    // Goes to stderr first, so the line is seen even when the file cannot be used.
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    if (!s.fileTried) OpenFile(s);
    if (!s.file.is_open()) return;
    // The extra 1 is the newline. With 1048500 bytes written, a line of 80 makes 1048581, over the
    // limit of 1048576, so it opens a new file. An empty file is not rotated, whatever the length
    // of the line.
    if (s.fileBytes + line.size() + 1 > kRotateBytes && s.fileBytes > 0) Rotate(s);
    if (!s.file.is_open()) return;
    s.file.write(line.data(), static_cast<std::streamsize>(line.size()));
    s.file.put('\n');
    // Flushed after each line so that a crash does not lose text still in the stream's buffer.
    s.file.flush();
    s.fileBytes += line.size() + 1;
}

} // namespace

std::filesystem::path PlatformLog::LogFile() { return LogDirectory() / "brindlecove.log"; }

PlatformLog::Sink PlatformLog::DefaultSink() {
    // Takes no lock itself; when Write calls it as the installed sink, the mutex is already held.
    return [](LogChannel channel, std::string_view line) { WriteDefault(State(), channel, line); };
}

std::string_view PlatformLog::LevelName(LogChannel channel) noexcept {
    switch (channel) {
    case LogChannel::Information: return "INFO";
    case LogChannel::Warning: return "WARN";
    case LogChannel::Error: return "ERROR";
    }
    // Reached only by a value outside the enumerators.
    return "INFO";
}

int PlatformLog::ThreadNumber() noexcept {
    static std::atomic<int> next{1};
    // Initialized once per thread, at its first call, so numbers follow the order in which threads
    // first log.
    thread_local const int number = next.fetch_add(1);
    return number;
}

// Makes one physical line from any text: 1500 ms on the Information channel from thread 1 starts
// "1970-01-01T00:00:01.500Z INFO [1] ". Colour tags are dropped, and newlines and control
// characters other than tab are escaped.
std::string PlatformLog::FrameLine(LogChannel channel, std::string_view text, long long unixMillis, int threadNumber) {
    const std::time_t seconds = static_cast<std::time_t>(unixMillis / 1000);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char head[64];
    const int headSize = std::snprintf(head, sizeof head, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ %s [%d] ",
                                       utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min,
                                       utc.tm_sec, static_cast<int>(unixMillis % 1000),
                                       LevelName(channel).data(), threadNumber);
    std::string line(head, headSize > 0 ? static_cast<std::size_t>(headSize) : 0);
    line.reserve(line.size() + std::min(text.size(), kMaxLineText) + 48);
    std::size_t i = 0;
    for (; i < text.size() && i < kMaxLineText; ++i) {
        if (const std::size_t tag = ColorTagLength(text, i); tag > 0) {
            // The loop's own ++i skips the last character of the tag.
            i += tag - 1;
            continue;
        }
        // Unsigned, because where char is signed the bytes of UTF-8 text are negative and would
        // pass the < 0x20 test.
        const auto u = static_cast<unsigned char>(text[i]);
        if (text[i] == '\n') {
            line += "\\n";
        } else if ((u < 0x20 && text[i] != '\t') || u == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
            line += escaped;
        } else {
            line += text[i];
        }
    }
    // Reports the size of the original text, tags included; a text of exactly 16384 bytes is not
    // marked.
    if (i < text.size()) line += "... (" + std::to_string(text.size()) + " bytes in all)";
    return line;
}

std::filesystem::path PlatformLog::LogDirectory() {
    // The first variable that is set and not empty wins. With only HOME=/home/u the result is
    // /home/u/.local/state/brindlecove; without HOME the path starts at the working directory.
    if (const char* dir = std::getenv("BRINDLECOVE_LOG_DIR"); dir && *dir) return dir;
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state) {
        return std::filesystem::path(state) / "brindlecove";
    }
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "state" / "brindlecove";
}

void PlatformLog::Write(LogChannel channel, std::string_view line) noexcept {
    LogState& s = State();
    try {
        // Held while the sink runs, and not recursive, so a sink must not call Write or create a
        // SinkOverride.
        std::lock_guard lock(s.mutex);
        if (s.sink) {
            s.sink(channel, line);
        } else {
            WriteDefault(s, channel, line);
        }
    } catch (...) {
        // The log never takes the program down.
    }
}

void PlatformLog::WriteException(const std::exception& error) noexcept {
    // Building the description allocates and may throw before Write is entered, so it needs its
    // own guard.
    try {
        Write(LogChannel::Error, DescribeException(error));
    } catch (...) {
    }
}

void PlatformLog::WriteException(std::exception_ptr error) noexcept {
    try {
        Write(LogChannel::Error, DescribeException(error));
    } catch (...) {
    }
}

std::string PlatformLog::TypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int status = 0;
    // __cxa_demangle returns memory from malloc, hence free as the deleter. If it fails, the
    // mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string PlatformLog::DescribeException(const std::exception& error) {
    return TypeName(error) + ": " + error.what();
}

std::string PlatformLog::DescribeException(std::exception_ptr error) {
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error) return "no exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return DescribeException(e);
    } catch (...) {
        return "unknown exception";
    }
}

PlatformLog::SinkOverride::SinkOverride(Sink sink) {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Noted before the move, which leaves the old sink in an unspecified state.
    _previousWasDefault = !s.sink;
    _previous = std::move(s.sink);
    s.sink = std::move(sink);
}

PlatformLog::SinkOverride::~SinkOverride() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Puts back what this override replaced, so nested overrides must end in reverse order of
    // creation.
    s.sink = _previousWasDefault ? Sink{} : std::move(_previous);
}

} // namespace Brindlecove::Core
