// SPDX-License-Identifier: MIT
#include "tests/apps/support/client_process.hpp"

#include "tests/e2e/process.hpp"

#include <fstream>
#include <stdexcept>
#include <thread>

namespace Brindlecove::AppTests {

// Starts the programs a test needs as child processes: an X server that reports its display number
// on stdout, and a client driven by JSON requests. WaitForObject polls through Request, while Quit
// writes to the process directly because it waits for an exit code and not for an answer.
// PeakResidentKb works on a bare pid and reads /proc, so the process must still be running.
VirtualDisplay::VirtualDisplay(const std::string& xvfbProgram, const std::string& screen)
{
    // -displayfd 1: the server takes the first free display and writes its
    // number on stdout once it accepts clients.
    _process = std::make_unique<E2E::Process>(
        xvfbProgram, std::vector<std::string>{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    const auto line = _process->ReadLine(std::chrono::seconds(10));
    // Digits alone pass, so "99" becomes ":99" below; a timeout, an empty line or an error text
    // throws.
    if (!line || line->empty() || line->find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("the X server did not report a display");
    _name = ":" + *line;
}

// Defined here because the header merely forward-declares E2E::Process, and unique_ptr needs the
// complete type to delete it.
VirtualDisplay::~VirtualDisplay() = default;

DrivenClient::DrivenClient(const std::string& program, std::vector<std::string> arguments,
                           std::map<std::string, std::string> environment)
    : _client(std::make_unique<E2E::DriverClient>(program, std::move(arguments), std::move(environment)))
{
}

DrivenClient::~DrivenClient() = default;

Json DrivenClient::Request(Json request, std::chrono::milliseconds timeout)
{
    return _client->Request(std::move(request), timeout);
}

Json DrivenClient::WaitForObject(const std::string& path, const std::function<bool(const Json&)>& pred,
                                 std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Json last;
    while (std::chrono::steady_clock::now() < deadline) {
        // A std::runtime_error from Request or from pred means another try. The JSON library's own
        // exceptions derive from std::exception, so a type error inside pred ends the wait at
        // once.
        try {
            last = Request({{"cmd", "find"}, {"path", path}});
            if (pred(last))
                return last;
        } catch (const std::runtime_error&) {
            // Not there yet: the scene may still be loading.
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("waited in vain for " + path + " (last: " + last.dump() + ")");
}

std::optional<int> DrivenClient::Quit()
{
    _client->GetProcess().WriteLine(Json{{"cmd", "quit"}}.dump());
    return _client->GetProcess().Wait(std::chrono::seconds(10));
}

pid_t DrivenClient::Pid() const noexcept { return _client->GetProcess().Pid(); }

std::optional<long> PeakResidentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            long kb = 0;
            if (status >> kb)
                return kb;
            return std::nullopt;
        }
        // Drops the rest of the line, so that the next >> reads a key and not a value.
        status.ignore(4096, '\n');
    }
    return std::nullopt;
}

} // namespace Brindlecove::AppTests
