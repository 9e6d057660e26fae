// SPDX-License-Identifier: MIT
#include "tests/server/integration/harness.hpp"

#include "server/core/close_codes.hpp"
#include "server/http/http_endpoint.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <regex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs the built server program as a child process and checks what only a whole process can show:
// its printed text, its exit status and its answer to a signal. Program starts the child with its
// stdout on a pipe, and the tests read that pipe, then collect the status with Wait. The last test
// takes the ports from the first two printed lines, connects a client and scrapes over HTTP, then
// sends SIGTERM and expects a clean exit. Wait ends the use of the process id, so signals have to
// come before it.
extern char** environ;

namespace Brindlecove::Server::Testing {
namespace {

// The real brindlecove-server as a child process, its stdout on a pipe.
class Program {
public:
    explicit Program(std::vector<std::string> args)
    {
        int fds[2];
        if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        std::vector<char*> argv;
        // The program name goes in before any pointer is taken, because inserting moves the
        // strings and would leave earlier pointers dangling.
        args.insert(args.begin(), BC_SERVER_PROGRAM);
        for (auto& a : args) argv.push_back(a.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        argv.push_back(nullptr);
        if (posix_spawn(&_pid, BC_SERVER_PROGRAM, &actions, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("cannot start " BC_SERVER_PROGRAM);
        }
        posix_spawn_file_actions_destroy(&actions);
        // The parent gives up its write end; while it held one, reading would never reach end of
        // file, even after the child had exited.
        close(fds[1]);
        _out = fdopen(fds[0], "r");
    }
    ~Program()
    {
        // Wait sets the id to -1, so a child already collected is neither killed nor waited for
        // again.
        if (_pid > 0) {
            kill(_pid, SIGKILL);
            Wait();
        }
        if (_out) fclose(_out);
    }
    [[nodiscard]] std::string ReadLine()
    {
        char buffer[512];
        // Empty means end of file or a read error; a blank line still holds its newline. A line
        // over 511 characters comes back in pieces, which ReadAll joins again.
        return std::fgets(buffer, sizeof buffer, _out) ? std::string(buffer) : std::string();
    }
    [[nodiscard]] std::string ReadAll()
    {
        std::string all;
        for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) all += line;
        return all;
    }
    // Call it before Wait: afterwards the id is -1, which kill takes as every process it may
    // signal.
    void Signal(int signal) { kill(_pid, signal); }
    int Wait()
    {
        int status = 0;
        waitpid(_pid, &status, 0);
        _pid = -1;
        // Death by a signal is told apart from a normal exit as in a shell: an unhandled SIGTERM,
        // number 15, gives 143 and not 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t _pid = -1;
    FILE* _out = nullptr;
};

TEST(ServerProgram, HelpListsTheRolesAndExitsCleanly)
{
    Program program({"--help"});
    // Read to the end before Wait, so the child cannot block on a full pipe while the test waits
    // for it to exit.
    const std::string text = program.ReadAll();
    EXPECT_EQ(program.Wait(), 0);
    for (const char* needle : {"--role matchmaker|game|all", "--port", "--metrics-port", "BRINDLECOVE_REGISTRATION_SECRET"}) {
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
    }
}

TEST(ServerProgram, RefusesABadFlagWithAnErrorStatus)
{
    Program program({"--role", "everything"});
    EXPECT_EQ(program.Wait(), 2);
}

TEST(ServerProgram, ServesLobbiesAndMetricsThenStopsOnSigterm)
{
    Program program({"--port", "0", "--game-port", "0", "--metrics-port", "0", "--log-level", "off"});
    const std::smatch none;
    std::smatch ws, http;
    // The order of the two lines matters: the WebSocket address first, the metrics address second.
    // Both strings must outlive the matches, which point into them.
    const std::string first = program.ReadLine();
    const std::string second = program.ReadLine();
    ASSERT_TRUE(std::regex_search(first, ws, std::regex("listening (ws://127\\.0\\.0\\.1:[0-9]+)"))) << first;
    ASSERT_TRUE(std::regex_search(second, http, std::regex("http://127\\.0\\.0\\.1:([0-9]+)/metrics"))) << second;
    const auto metricsPort = static_cast<std::uint16_t>(std::stoi(http[1]));

    Rooms::Client client{ws[1]};
    auto lobby = Await([&](Rooms::JoinCallback done) {
        client.Create("lobby", LobbyOptions("Mara"), LobbyTree(), std::move(done));
    });
    ASSERT_TRUE(lobby) << lobby.error.message;
    Joined joined(lobby.room);

    const auto health = HttpRequest("127.0.0.1", metricsPort, "GET", "/healthz");
    EXPECT_EQ(health.status, 200);
    const auto metrics = HttpRequest("127.0.0.1", metricsPort, "GET", "/metrics");
    EXPECT_EQ(metrics.status, 200);
    // The newline pins the value to exactly 1; without it, 10 would match too.
    EXPECT_NE(metrics.body.find("brindlecove_rooms{type=\"lobby\"} 1\n"), std::string::npos) << metrics.body;
    EXPECT_NE(metrics.body.find("brindlecove_clients{type=\"lobby\"} 1\n"), std::string::npos);
    EXPECT_EQ(HttpRequest("127.0.0.1", metricsPort, "GET", "/nothing").status, 404);

    program.Signal(SIGTERM);
    // The client's close code is awaited first, since Wait blocks this thread and pumps nothing.
    ASSERT_TRUE(PumpUntil([&] { return joined.leftCode.has_value(); }));
    EXPECT_EQ(*joined.leftCode, Code(CloseCode::Shutdown));
    EXPECT_EQ(program.Wait(), 0);
}

} // namespace
} // namespace Brindlecove::Server::Testing
