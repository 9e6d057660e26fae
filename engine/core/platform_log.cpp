// SPDX-License-Identifier: MIT
#include "engine/core/platform_log.hpp"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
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

struct LogState {
    std::mutex mutex;
    PlatformLog::Sink sink; // empty: the default sink
    std::ofstream file;
    std::uintmax_t fileBytes = 0;
    bool fileTried = false;
};

LogState& State() {
    static LogState state;
    return state;
}

std::filesystem::path LogFile() { return PlatformLog::LogDirectory() / "brindlecove.log"; }

void OpenFile(LogState& s) {
    s.fileTried = true;
    std::error_code ec;
    const auto dir = PlatformLog::LogDirectory();
    std::filesystem::create_directories(dir, ec);
    if (ec) return;
    const auto path = LogFile();
    s.fileBytes = std::filesystem::exists(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    if (ec) s.fileBytes = 0;
    s.file.open(path, std::ios::app | std::ios::binary);
}

void Rotate(LogState& s) {
    s.file.close();
    std::error_code ec;
    const auto base = LogFile();
    for (int i = kKeptFiles - 1; i >= 1; --i) {
        std::filesystem::rename(base.string() + "." + std::to_string(i), base.string() + "." + std::to_string(i + 1), ec);
    }
    std::filesystem::rename(base, base.string() + ".1", ec);
    s.fileBytes = 0;
    s.file.open(base, std::ios::trunc | std::ios::binary);
}

void DefaultSink(LogState& s, std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
    if (!s.fileTried) OpenFile(s);
    if (!s.file.is_open()) return;
    if (s.fileBytes + line.size() + 1 > kRotateBytes && s.fileBytes > 0) Rotate(s);
    if (!s.file.is_open()) return;
    s.file.write(line.data(), static_cast<std::streamsize>(line.size()));
    s.file.put('\n');
    s.file.flush();
    s.fileBytes += line.size() + 1;
}

} // namespace

std::filesystem::path PlatformLog::LogDirectory() {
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
        std::lock_guard lock(s.mutex);
        if (s.sink) {
            s.sink(channel, line);
        } else {
            DefaultSink(s, line);
        }
    } catch (...) {
        // The log never takes the program down.
    }
}

void PlatformLog::WriteException(const std::exception& error) noexcept {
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
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

std::string PlatformLog::DescribeException(const std::exception& error) {
    return TypeName(error) + ": " + error.what();
}

std::string PlatformLog::DescribeException(std::exception_ptr error) {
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
    _previousWasDefault = !s.sink;
    _previous = std::move(s.sink);
    s.sink = std::move(sink);
}

PlatformLog::SinkOverride::~SinkOverride() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    s.sink = _previousWasDefault ? Sink{} : std::move(_previous);
}

} // namespace Brindlecove::Core
