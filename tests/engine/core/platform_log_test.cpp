// SPDX-License-Identifier: MIT
#include "engine/core/platform_log.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace Brindlecove::Core {
namespace {

TEST(PlatformLog, DefaultSinkWritesAndRotatesTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("bc_log_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ::setenv("BRINDLECOVE_LOG_DIR", dir.c_str(), 1);
    ASSERT_EQ(PlatformLog::LogDirectory(), dir);
    // Fill past 1 MiB twice over: the current file restarts, old ones shift.
    // The copy on stderr goes to /dev/null meanwhile.
    std::fflush(stderr);
    const int savedStderr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    const std::string line(1000, 'x');
    for (int i = 0; i < 2200; ++i) PlatformLog::Write(LogChannel::Information, line);
    PlatformLog::Write(LogChannel::Information, "last line");
    std::fflush(stderr);
    ::dup2(savedStderr, 2);
    ::close(savedStderr);
    ::close(devNull);
    ::unsetenv("BRINDLECOVE_LOG_DIR");

    const auto base = dir / "brindlecove.log";
    ASSERT_TRUE(std::filesystem::exists(base));
    EXPECT_TRUE(std::filesystem::exists(base.string() + ".1"));
    EXPECT_TRUE(std::filesystem::exists(base.string() + ".2"));
    EXPECT_LE(std::filesystem::file_size(base), 1u << 20);
    std::ifstream in(base);
    std::string last, current;
    while (std::getline(in, current)) last = current;
    EXPECT_EQ(last, "last line");
    std::filesystem::remove_all(dir);
}

TEST(PlatformLog, ExceptionEntryNamesTheRunTimeType) {
    std::vector<std::pair<LogChannel, std::string>> lines;
    PlatformLog::SinkOverride capture([&](LogChannel c, std::string_view l) { lines.emplace_back(c, l); });
    const std::out_of_range error("index 7");
    const std::exception& base = error;
    PlatformLog::WriteException(base);
    PlatformLog::WriteException(std::make_exception_ptr(std::runtime_error("later")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<LogChannel, std::string>{LogChannel::Error, "std::out_of_range: index 7"}));
    EXPECT_EQ(lines[1].second, "std::runtime_error: later");
}

} // namespace
} // namespace Brindlecove::Core
