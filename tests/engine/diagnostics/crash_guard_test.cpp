// SPDX-License-Identifier: MIT
#include "engine/diagnostics/crash_guard.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace Brindlecove::Diagnostics {
namespace {

namespace fs = std::filesystem;

struct EndCase {
    const char* name;
    void (*end)();
    int signal;         // what the child must still die of
    const char* reason; // in the last line
};

volatile int* g_nowhere = nullptr;
volatile bool g_forever = true;

// Not a tail call: every level keeps its frame until the stack runs out.
int Deeper(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    return g_forever ? Deeper(depth + 1) + frame[0] : 0;
}

const EndCase kEnds[] = {
    {"InvalidAccess", [] { *g_nowhere = 1; }, SIGSEGV, "SIGSEGV"},
    {"Abort", [] { std::abort(); }, SIGABRT, "SIGABRT"},
    // The handler runs on a stack of its own.
    {"StackOverflow", [] { (void)Deeper(0); }, SIGSEGV, "SIGSEGV"},
    // On a thread of its own, as a server's worker: nothing there catches it.
    {"UncaughtException",
     [] { std::thread([] { throw std::runtime_error("door \"jammed\"\nfor good"); }).join(); }, SIGABRT,
     "std::terminate: uncaught std::runtime_error: door ?jammed??for good"},
    {"ArithmeticSignal", [] { std::raise(SIGFPE); }, SIGFPE, "SIGFPE"},
};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CrashGuardEnds : public ::testing::TestWithParam<EndCase> {};

// A real process dies each way; it leaves one last line in its log and a
// marker, still dies of the signal it would have died of, and the next
// start takes the marker once.
TEST_P(CrashGuardEnds, LeaveALastLineAndAMarker) {
    const EndCase& c = GetParam();
    const fs::path dir = fs::temp_directory_path() / ("bc_guard_" + std::to_string(::getpid()) + "_" + c.name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path log = dir / "run.log";
    std::ofstream(log) << "2026-12-25T19:09:20.123Z INFO [1] earlier line\n";

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No core files from the test's own crashes.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        ::close(STDERR_FILENO);
        CrashGuard::Install(log, "ERROR [crash] ended: ");
        // The child never returns into the test runner, whatever happens.
        try {
            c.end();
        } catch (...) {
        }
        std::_Exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);

    const std::string text = ReadText(log);
    const auto lastStart = text.rfind('\n', text.size() - 2);
    const std::string last = text.substr(lastStart + 1);
    EXPECT_TRUE(text.starts_with("2026-12-25T19:09:20.123Z INFO [1] earlier line\n")) << text;
    EXPECT_NE(last.find(std::string("ERROR [crash] ended: \"")), std::string::npos) << last;
    EXPECT_NE(last.find(c.reason), std::string::npos) << last;
    EXPECT_EQ(last.find('\n'), last.size() - 1) << "one line: " << last;

    const auto marker = CrashGuard::TakeMarker(log);
    ASSERT_TRUE(marker.has_value());
    EXPECT_EQ(*marker + "\n", last);
    EXPECT_FALSE(CrashGuard::TakeMarker(log).has_value()) << "taken once";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Ends, CrashGuardEnds, ::testing::ValuesIn(kEnds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CrashGuard, LastLineIsFormattedWithoutTheCalendarFunctions) {
    struct TimeCase {
        long long millis;
        const char* stamp;
    };
    const TimeCase times[] = {
        {0, "1970-01-01T00:00:00.000Z"},
        {951782400999, "2000-02-29T00:00:00.999Z"},
        {1798225760123, "2026-12-25T19:09:20.123Z"},
        {4107542399000, "2100-02-28T23:59:59.000Z"},
    };
    for (const auto& t : times) {
        const std::string line = CrashGuard::FormatLastLine(t.millis, "fatal \"signal\"\x1b[0m");
        EXPECT_TRUE(line.starts_with(std::string(t.stamp) + " ")) << line;
        // The reason cannot end the quote or colour a terminal.
        EXPECT_TRUE(line.ends_with("\"fatal ?signal??[0m\"\n")) << line;
    }
    const std::string longReason(5000, 'r');
    EXPECT_LT(CrashGuard::FormatLastLine(0, longReason).size(), 600u);
}

TEST(CrashGuard, NoMarkerMeansTheLastRunEndedWell) {
    EXPECT_FALSE(CrashGuard::TakeMarker(fs::temp_directory_path() / "bc-no-such-folder" / "run.log").has_value());
}

} // namespace
} // namespace Brindlecove::Diagnostics
