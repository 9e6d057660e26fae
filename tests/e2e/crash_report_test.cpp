// SPDX-License-Identifier: MIT
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

namespace Brindlecove::E2E {
namespace {

namespace fs = std::filesystem;

// Kills a real program with SIGSEGV, starts it again and checks that the second run tells of the
// crash. The suite runs once for the client and once for the server; the client flag picks the
// command, the readiness check and the log name. Both runs get the same environment, so the second
// finds the log and the marker that the first left behind. Stop ends a run before the files are
// examined, and the finished log is then read line by line.
struct ProgramCase {
    const char* name;
    bool client;
};

// Opens the file afresh on each call, so a caller that polls sees what was written since the last
// time. A file that cannot be opened gives an empty vector, because the first getline fails.
std::vector<std::string> Lines(const fs::path& file)
{
    std::vector<std::string> lines;
    std::ifstream in(file, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool Contains(const fs::path& file, const std::string& text)
{
    for (const auto& line : Lines(file))
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A real program under a settings and state folder of its own: started,
// killed with SIGSEGV, started again.
class CrashReportTest : public ::testing::TestWithParam<ProgramCase> {
protected:
    void SetUp() override
    {
        // The process id and the case name keep runs side by side out of each other's folders. A
        // leftover folder under a reused id is removed first, so an old marker or log cannot pass
        // for a new one.
        root = fs::temp_directory_path() / ("bc_crash_" + std::to_string(::getpid()) + "_" + GetParam().name);
        fs::remove_all(root);
        fs::create_directories(root / "home");
        // The per-user state folder, as a player's machine has it.
        environment = {{"HOME", (root / "home").string()},
                       {"XDG_CONFIG_HOME", (root / "config").string()},
                       {"XDG_STATE_HOME", (root / "state").string()},
                       {"BRINDLECOVE_LOG_DIR", ""},
                       {"BRINDLECOVE_PREFERENCES", ""}};
        log = root / "state" / "brindlecove" /
              (GetParam().client ? "brindlecove.log" : "brindlecove-server-all.log");
    }
    void TearDown() override { fs::remove_all(root); }

    void Start()
    {
        if (GetParam().client) {
            client = std::make_unique<DriverClient>(
                BC_CLIENT_PROGRAM, std::vector<std::string>{"--headless", "--test-driver", "--no-embedded-server"},
                environment);
            // Waits for a scene, so that the signal later hits a client past its startup.
            client->Until("scene", [](const Json& scene) { return !scene.is_null(); });
        } else {
            const int port = FreePortPair();
            server = StartServerWithBothRoles(BC_SERVER_PROGRAM, port, environment);
            ASSERT_TRUE(Listens(port));
        }
    }
    // Valid only between Start and Stop: with both pointers empty this would dereference null. The
    // driver owns the client's process, while the server's is held directly.
    Process& Running() { return client ? client->GetProcess() : *server; }
    void Stop()
    {
        client.reset();
        server.reset();
    }

    fs::path root;
    fs::path log;
    std::map<std::string, std::string> environment;
    std::unique_ptr<DriverClient> client;
    std::unique_ptr<Process> server;
};

TEST_P(CrashReportTest, NextStartReportsTheCrashAndWhereTheLogIs)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(::kill(Running().Pid(), SIGSEGV), 0);
    // An empty result would mean the process had not ended within ten seconds.
    ASSERT_TRUE(Running().Wait(std::chrono::seconds(10)).has_value());
    Stop();
    const fs::path marker = fs::path(log.string() + ".crashed");
    ASSERT_TRUE(fs::exists(marker)) << "no marker next to " << log;
    ASSERT_FALSE(Lines(log).empty());
    EXPECT_NE(Lines(log).back().find("SIGSEGV"), std::string::npos) << Lines(log).back();

    ASSERT_NO_FATAL_FAILURE(Start());
    if (client) {
        const Json modals = client->Until("modals", [](const Json& m) { return !m["alerts"].empty(); });
        const std::string alert = modals["alerts"][0].get<std::string>();
        EXPECT_NE(alert.find("ended unexpectedly"), std::string::npos) << alert;
        EXPECT_NE(alert.find(log.string()), std::string::npos) << alert;
    }
    // Up to 500 looks with 10 ms between them, about five seconds. Either wording counts, so one
    // loop serves both programs.
    bool reported = false;
    for (int i = 0; i < 500 && !reported; ++i) {
        reported = Contains(log, "last run ended unexpectedly") || Contains(log, "event=server.last_run_ended_unexpectedly");
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(reported) << "the second run's log says nothing of the crash";
    // Checked after the wait above, which gives the new run time to deal with the marker.
    EXPECT_FALSE(fs::exists(marker)) << "a crash is reported once";
    Stop();

    // Both runs in one file, each line fit for a bug report.
    const std::vector<std::string> lines = Lines(log);
    // Groups 1 to 6 are the date and time fields used below. "2030-01-02T03:04:05.678Z INFO text"
    // matches; a line without milliseconds or without the Z does not.
    const std::regex framed(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})\.\d{3}Z (INFO|WARN|ERROR|level=(debug|info|warn|error)) .*)");
    const std::time_t now = std::time(nullptr);
    int headers = 0;
    utsname system{};
    ASSERT_EQ(::uname(&system), 0);
    for (const std::string& line : lines) {
        std::smatch m;
        // Must be an ASSERT: after a failed match the groups are empty and std::stoi would throw.
        ASSERT_TRUE(std::regex_match(line, m, framed)) << line;
        EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
        EXPECT_EQ(line.find("<color="), std::string::npos) << line;
        EXPECT_EQ(line.find("</color>"), std::string::npos) << line;
        std::tm utc{};
        // tm counts years from 1900 and months from 0, so 2030-01 becomes 130 and 0.
        utc.tm_year = std::stoi(m[1]) - 1900;
        utc.tm_mon = std::stoi(m[2]) - 1;
        utc.tm_mday = std::stoi(m[3]);
        utc.tm_hour = std::stoi(m[4]);
        utc.tm_min = std::stoi(m[5]);
        utc.tm_sec = std::stoi(m[6]);
        // UTC, not the local time: the stamp is within minutes of now.
        EXPECT_LT(std::abs(static_cast<long long>(::timegm(&utc) - now)), 300) << line;
        const bool header = line.find(BC_PROJECT_VERSION) != std::string::npos &&
                            line.find("build") != std::string::npos &&
                            line.find(std::string(system.sysname) + " " + system.release) != std::string::npos &&
                            line.find(log.string()) != std::string::npos;
        headers += header ? 1 : 0;
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.front().find(BC_PROJECT_VERSION), std::string::npos) << "the first line: " << lines.front();
    EXPECT_NE(lines.front().find(log.string()), std::string::npos) << "the first line: " << lines.front();
    // The second run has to append: a log truncated at start would hold one header, not two.
    EXPECT_EQ(headers, 2) << "one header line per run";
}

INSTANTIATE_TEST_SUITE_P(Programs, CrashReportTest,
                         ::testing::Values(ProgramCase{"client", true}, ProgramCase{"server", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Brindlecove::E2E
