// SPDX-License-Identifier: MIT
#include "tests/e2e/process.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace Brindlecove::E2E {

// The port is left at 0 in the address, so the system picks a free one on loopback and getsockname
// reads it back. The socket is closed again so that a program started later can bind the number.
int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

namespace {
// Tries the port by binding it for a moment; no connection is made, and the socket is closed
// whatever the outcome.
bool CanBind(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}
} // namespace

// For a server that takes two ports, the second being the first plus one, as
// StartServerWithBothRoles lays them out.
int FreePortPair()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int port = FreePort();
        // 65535 is the highest port and has no neighbour above it.
        if (port < 65535 && CanBind(port + 1))
            return port;
    }
    throw std::runtime_error("no two free neighbouring ports on loopback");
}

// Makes a real connection and drops it at once, so the server sees one short visit for each poll
// that succeeds.
bool Listens(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return ok;
}

std::string HttpGet(int port, const std::string& path)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    std::string response;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // HTTP/1.0 without keep-alive: the server closes the connection after its answer, and that
        // close is what ends the read loop below.
        const std::string request = "GET " + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (::write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            char chunk[4096];
            ssize_t n;
            while ((n = ::read(fd, chunk, sizeof chunk)) > 0)
                response.append(chunk, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    // Only what follows the blank line is returned; the status line goes with the headers. A
    // refused connection or an answer without a blank line gives an empty string.
    const auto body = response.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : response.substr(body + 4);
}

Process::Process(std::string program, std::vector<std::string> arguments, std::map<std::string, std::string> environment)
{
    // The child reads from in[0] and writes to out[1]; the parent keeps the opposite ends, in[1]
    // and out[0].
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0)
        throw std::runtime_error("pipe failed");
    std::vector<std::string> env;
    // getenv takes the first of two entries with one name: an override must
    // replace the inherited entry, not follow it.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        // Compares names only: "PATH=/bin" is looked up as "PATH".
        if (!environment.contains(entry.substr(0, entry.find('='))))
            env.push_back(entry);
    }
    for (const auto& [key, value] : environment)
        env.push_back(key + "=" + value);
    _pid = ::fork();
    if (_pid < 0)
        throw std::runtime_error("fork failed");
    // In the child, the pipes take the place of standard input and output. Standard error is left
    // alone, so the program's messages there go where the test's own go.
    if (_pid == 0) {
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::close(in[0]);
        ::close(in[1]);
        ::close(out[0]);
        ::close(out[1]);
        // These pointers lead into the strings of "program", "arguments" and "env", which stay
        // alive until execve replaces the process. Both arrays must end with a null pointer.
        std::vector<char*> argv{program.data()};
        for (auto& a : arguments)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        ::execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve failed. _Exit skips the exit handlers and stream buffers copied
        // from the test process, which would otherwise run or be written twice. 127 is the shell's
        // code for a command not found.
        std::_Exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent has closed its copy of out[1], without which ReadLine would not see the end of
    // the output when the child dies.
    _stdin = in[1];
    _stdout = out[0];
    ::signal(SIGPIPE, SIG_IGN);
}

Process::~Process()
{
    if (_stdin >= 0)
        ::close(_stdin);
    // A process already waited for is left alone, since the system may have given its id to
    // another. Otherwise it gets 0.5 s to leave by itself, 3 s after SIGTERM and then SIGKILL.
    if (!_exited && _pid > 0) {
        if (!Wait(std::chrono::milliseconds(500))) {
            ::kill(_pid, SIGTERM);
            if (!Wait(std::chrono::seconds(3))) {
                ::kill(_pid, SIGKILL);
                (void)Wait(std::chrono::seconds(3));
            }
        }
    }
    // Closed last, so that the program's output pipe stays open while it shuts down.
    if (_stdout >= 0)
        ::close(_stdout);
}

void Process::WriteLine(const std::string& line)
{
    const std::string data = line + "\n";
    std::size_t done = 0;
    // A write to a pipe may take only part of the data, so the rest is sent in further turns.
    while (done < data.size()) {
        const ssize_t n = ::write(_stdin, data.data() + done, data.size() - done);
        // The constructor has SIGPIPE ignored, so writing to a process that has gone gives an
        // error here instead of ending the test program.
        if (n <= 0)
            throw std::runtime_error("the process does not read its input any more");
        done += static_cast<std::size_t>(n);
    }
}

std::optional<std::string> Process::ReadLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The buffer is searched before any reading, because one read can bring several lines:
        // "a\nb\n" returns "a" now and "b" on the next call. For the same reason a zero timeout
        // still yields a line that is already here.
        if (const auto newline = _buffer.find('\n'); newline != std::string::npos) {
            std::string line = _buffer.substr(0, newline);
            _buffer.erase(0, newline + 1);
            return line;
        }
        // Worked out anew each turn, so output that trickles in without a newline cannot stretch
        // the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd fd{_stdout, POLLIN, 0};
        // A timeout and an interrupted poll both go back to the top, where the deadline decides.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char chunk[4096];
        const ssize_t n = ::read(_stdout, chunk, sizeof chunk);
        // The output has ended or failed; a last piece without its newline stays in the buffer and
        // is not returned.
        if (n <= 0)
            return std::nullopt;
        _buffer.append(chunk, static_cast<std::size_t>(n));
    }
}

// Gives the exit code, -1 if a signal ended the process, or nothing if it still runs at the
// deadline.
std::optional<int> Process::Wait(std::chrono::milliseconds timeout)
{
    // The system hands out a child's status only once, so later calls answer from the stored one.
    if (_exited)
        return WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The check comes before the clock, so even a zero timeout looks once.
    do {
        if (::waitpid(_pid, &_status, WNOHANG) == _pid) {
            _exited = true;
            return WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

std::unique_ptr<Process> StartServerWithBothRoles(const std::string& program, int port,
                                                  std::map<std::string, std::string> environment)
{
    auto server = std::make_unique<Process>(
        program,
        std::vector<std::string>{"--role", "all", "--port", std::to_string(port), "--game-port",
                                 std::to_string(port + 1), "--metrics-port", std::to_string(FreePort())},
        std::move(environment));
    // Waits about 5 s at most and then returns the server either way; one that never opened its
    // port shows at the caller's first connection.
    for (int i = 0; i < 500 && !Listens(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server;
}

std::unique_ptr<Process> StartDevelopmentGameServer(const std::string& program, int port)
{
    auto server = std::make_unique<Process>(
        program, std::vector<std::string>{"--role", "game", "--port", std::to_string(port), "--no-metrics"},
        std::map<std::string, std::string>{{"BRINDLECOVE_ALLOW_ANY_ROOM_ID", "1"}, {"BRINDLECOVE_LOG_LEVEL", "warn"}});
    for (int i = 0; i < 500 && !Listens(port); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return server;
}

DriverClient::DriverClient(const std::string& program, std::vector<std::string> arguments,
                           std::map<std::string, std::string> environment)
    : _process(program, std::move(arguments), std::move(environment))
{
    // The driver says it is ready before anything else.
    for (;;) {
        // A windowed client under a fresh X server can take a while to open.
        const auto line = _process.ReadLine(std::chrono::seconds(30));
        // Covers both silence for 30 s and a client that has ended. The throw destroys _process,
        // which also stops the program.
        if (!line)
            throw std::runtime_error("the client never said it was ready");
        // Parsing with exceptions off turns an ordinary log line into a value that is not an
        // object, so it is skipped.
        const Json message = Json::parse(*line, nullptr, false);
        if (message.is_object() && message.value("event", "") == "ready")
            return;
    }
}

Json DriverClient::Request(Json request, std::chrono::milliseconds timeout)
{
    // Each request has its own number, so a late answer to one that timed out earlier is not taken
    // for this one's.
    const int id = _nextId++;
    request["id"] = id;
    _process.WriteLine(request.dump());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = _process.ReadLine(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
        if (!line)
            break;
        const Json answer = Json::parse(*line, nullptr, false);
        // Log lines, events and answers to other requests are read and dropped here.
        if (!answer.is_object() || answer.value("id", -1) != id)
            continue;
        if (!answer.value("ok", false))
            throw std::runtime_error("request " + request.dump() + " failed: " + answer["error"].dump());
        return answer["result"];
    }
    throw std::runtime_error("no answer to " + request.dump());
}

Json DriverClient::Action(const std::string& name, Json args)
{
    return Request({{"cmd", "action"}, {"name", name}, {"args", std::move(args)}});
}

Json DriverClient::Query(const std::string& name, Json args)
{
    return Request({{"cmd", "query"}, {"name", name}, {"args", std::move(args)}});
}

Json DriverClient::Until(const std::string& name, const std::function<bool(const Json&)>& pred, Json args,
                         std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Outlives the loop so that the error can show the last value seen.
    Json value;
    while (std::chrono::steady_clock::now() < deadline) {
        value = Query(name, args);
        if (pred(value))
            return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error("query " + name + " never matched; last " + value.dump());
}

void DriverClient::Run(const std::string& name, Json args)
{
    Action(name, std::move(args));
    // The action only starts the work; the "operation" query tells when it is done, and a failure
    // is read from its "error" afterwards.
    const Json done = Until("operation", [](const Json& v) { return v.value("done", false); }, {{"name", name}});
    if (!done["error"].is_null())
        throw std::runtime_error(name + " failed: " + done["error"].dump());
}

} // namespace Brindlecove::E2E
