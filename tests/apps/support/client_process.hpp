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

namespace Brindlecove::E2E {
class DriverClient;
class Process;
}

// The client program as a person starts it, for the program's own tests and
// its memory benchmark: on an X server of its own, under the test driver.
namespace Brindlecove::AppTests {

using Json = nlohmann::json;

// An X server on a display nobody uses (the server picks the number itself,
// so parallel runs never meet). Stopped by its process id when destroyed.
class VirtualDisplay {
public:
    // Throws std::runtime_error when the server does not come up in 10 s.
    explicit VirtualDisplay(const std::string& xvfbProgram, const std::string& screen = "1280x720x24");
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":N", for DISPLAY.
    [[nodiscard]] const std::string& Name() const noexcept { return _name; }

private:
    std::unique_ptr<E2E::Process> _process;
    std::string _name;
};

// The client program with the test driver on its stdin and stdout.
class DrivenClient {
public:
    // Waits for the driver's "ready"; throws when it does not say so in 30 s.
    DrivenClient(const std::string& program, std::vector<std::string> arguments,
                 std::map<std::string, std::string> environment = {});
    ~DrivenClient();
    DrivenClient(const DrivenClient&) = delete;
    DrivenClient& operator=(const DrivenClient&) = delete;

    // The answer's result; throws on ok=false or no answer within `timeout`.
    Json Request(Json request, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Polls `find` of `path` until pred holds for the answer; throws after timeout.
    Json WaitForObject(const std::string& path, const std::function<bool(const Json&)>& pred,
                       std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Sends "quit" and waits for the exit code (nullopt when it did not end in 10 s).
    std::optional<int> Quit();
    [[nodiscard]] pid_t Pid() const noexcept;

private:
    std::unique_ptr<E2E::DriverClient> _client;
};

// Peak resident set size (VmHWM) of a running process in kB; nullopt when unreadable.
[[nodiscard]] std::optional<long> PeakResidentKb(pid_t pid);

} // namespace Brindlecove::AppTests
