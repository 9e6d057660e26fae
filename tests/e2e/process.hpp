// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

#include <nlohmann/json.hpp>

// Real processes for the end-to-end tests: the server program and clients
// driven through the test driver's JSON lines on their stdin and stdout.
namespace Brindlecove::E2E {

using Json = nlohmann::json;

// A free TCP port on loopback (bound, then let go).
[[nodiscard]] int FreePort();
// A free port whose next port is free too (the local servers take both).
[[nodiscard]] int FreePortPair();
// True when something accepts connections at 127.0.0.1:port.
[[nodiscard]] bool Listens(int port);
// The body of GET path from 127.0.0.1:port (plain HTTP/1.0), empty on failure.
[[nodiscard]] std::string HttpGet(int port, const std::string& path);

class Process;

// The server program with both roles: lobbies on `port`, games on port + 1,
// metrics on a free port. Returns once it listens or after 5 s; the caller
// checks Listens(port).
[[nodiscard]] std::unique_ptr<Process> StartServerWithBothRoles(const std::string& program, int port,
                                                                std::map<std::string, std::string> environment = {});

// The game role alone on `port`, with the development setting (any room id,
// the development messages) and warnings only in its log. Returns once it
// listens or after 5 s; the caller checks Listens(port).
[[nodiscard]] std::unique_ptr<Process> StartDevelopmentGameServer(const std::string& program, int port);

class Process {
public:
    // Starts `program` with `arguments`; `environment` on top of ours (a
    // variable named there replaces the inherited one).
    Process(std::string program, std::vector<std::string> arguments, std::map<std::string, std::string> environment = {});
    ~Process(); // SIGTERM, then SIGKILL after 3 s
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    void WriteLine(const std::string& line);
    // The next stdout line; nullopt after `timeout` or at the end of output.
    [[nodiscard]] std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);
    // Waits for the process to end by itself; its exit code, or nullopt on timeout.
    [[nodiscard]] std::optional<int> Wait(std::chrono::milliseconds timeout);
    [[nodiscard]] pid_t Pid() const noexcept { return _pid; }

private:
    pid_t _pid = -1;
    int _stdin = -1;
    int _stdout = -1;
    std::string _buffer;
    bool _exited = false;
    int _status = 0;
};

// A client under the test driver.
class DriverClient {
public:
    DriverClient(const std::string& program, std::vector<std::string> arguments,
                 std::map<std::string, std::string> environment = {});

    // Sends a request and returns its answer; throws on a timeout or ok=false.
    Json Request(Json request, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    Json Action(const std::string& name, Json args = Json::object());
    Json Query(const std::string& name, Json args = Json::object());
    // Polls the query until pred holds; the last value (throws after timeout).
    Json Until(const std::string& name, const std::function<bool(const Json&)>& pred, Json args = Json::object(),
               std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Starts an action and waits for the operation it started to finish without an error.
    void Run(const std::string& name, Json args = Json::object());
    Process& GetProcess() { return _process; }

private:
    Process _process;
    int _nextId = 1;
};

} // namespace Brindlecove::E2E
