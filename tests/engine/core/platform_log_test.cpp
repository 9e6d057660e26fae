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

// Exercises the log at three levels: real files on disk, the framing of a single line, and the
// text made from an exception. The file test points the log directory at a temporary folder
// through the environment and mutes stderr while it writes, so both have to be put back
// afterwards. Framing is checked with a given time and thread number, which keeps the result
// fixed, and exception entries are caught by a sink override instead of reaching the file.
TEST(PlatformLog, DefaultSinkWritesAndRotatesTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / ("bc_log_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ::setenv("BRINDLECOVE_LOG_DIR", dir.c_str(), 1);
    ASSERT_EQ(PlatformLog::LogDirectory(), dir);
    // Fill past 1 MiB twice over: the current file restarts, old ones shift.
    // The copy on stderr goes to /dev/null meanwhile.
    std::fflush(stderr);
    // Keeps a duplicate of the real stderr, without which descriptor 2 could not be restored after
    // the loop.
    const int savedStderr = ::dup(2);
    const int devNull = ::open("/dev/null", O_WRONLY);
    ::dup2(devNull, 2);
    const std::string line(1000, 'x');
    // At least 1001 bytes per line with its newline gives 2,202,200 bytes, more than two files of
    // 1,048,576. That forces two rotations and so both ".1" and ".2".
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
    // Only the end is compared, as the timestamp varies. The thread number matches because this
    // same thread wrote the line.
    EXPECT_TRUE(last.ends_with(" INFO [" + std::to_string(PlatformLog::ThreadNumber()) + "] last line")) << last;
    std::filesystem::remove_all(dir);
}

struct FrameCase {
    const char* text;
    const char* framed; // after "<time> <LEVEL> [7] "
};

// The file is read by people and by grep: one line per entry, no terminal
// escapes, no colour tags, no 20 MB value in one line.
TEST(PlatformLog, FrameIsOneCleanLineWithUtcMillisecondsAndLevel) {
    // Short colour tags vanish, while an overlong one is kept as text. Newlines and control
    // characters become visible escapes; a tab passes unchanged.
    const FrameCase cases[] = {
        {"plain", "plain"},
        {"<color=orange>Wrong object index</color>", "Wrong object index"},
        {"<color=#FF0000>[Door]</color> knock", "[Door] knock"},
        {"a <color=not a tag because it runs on and on and on> b", "a <color=not a tag because it runs on and on and on> b"},
        {"two\nlines\r", "two\\nlines\\x0d"},
        {"\x1b[31mred\x1b[0m\ttab", "\\x1b[31mred\\x1b[0m\ttab"},
    };
    // 2026-12-25T19:09:20.123Z
    constexpr long long millis = 1798225760123LL;
    for (const auto& c : cases) {
        EXPECT_EQ(PlatformLog::FrameLine(LogChannel::Warning, c.text, millis, 7),
                  std::string("2026-12-25T19:09:20.123Z WARN [7] ") + c.framed);
    }
    EXPECT_TRUE(PlatformLog::FrameLine(LogChannel::Error, "", 0, 1).starts_with("1970-01-01T00:00:00.000Z ERROR [1] "));
    // Milliseconds are padded to three digits and not rounded up into the next second.
    EXPECT_TRUE(PlatformLog::FrameLine(LogChannel::Information, "", 999, 1).starts_with("1970-01-01T00:00:00.999Z INFO "));

    const std::string huge(20'000'000, 'v');
    const std::string framed = PlatformLog::FrameLine(LogChannel::Information, huge, millis, 1);
    // The 20,000,000 characters are cut to fewer than 17,408 bytes, and the closing note gives the
    // original size.
    EXPECT_LT(framed.size(), 17u * 1024);
    EXPECT_TRUE(framed.ends_with("... (20000000 bytes in all)")) << framed.substr(framed.size() - 40);
}

TEST(PlatformLog, ExceptionEntryNamesTheRunTimeType) {
    std::vector<std::pair<LogChannel, std::string>> lines;
    // Copies each view into a string, since the viewed text need not outlive the call.
    PlatformLog::SinkOverride capture([&](LogChannel c, std::string_view l) { lines.emplace_back(c, l); });
    const std::out_of_range error("index 7");
    // The static type is now the base class, so the expected name can only come from the run-time
    // type.
    const std::exception& base = error;
    PlatformLog::WriteException(base);
    PlatformLog::WriteException(std::make_exception_ptr(std::runtime_error("later")));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::pair<LogChannel, std::string>{LogChannel::Error, "std::out_of_range: index 7"}));
    EXPECT_EQ(lines[1].second, "std::runtime_error: later");
}

} // namespace
} // namespace Brindlecove::Core
