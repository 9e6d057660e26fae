// SPDX-License-Identifier: MIT
#include "tests/apps/support/client_process.hpp"

#include "tests/e2e/process.hpp"

#include <fstream>
#include <stdexcept>
#include <thread>

namespace Brindlecove::AppTests {

VirtualDisplay::VirtualDisplay(const std::string& xvfbProgram, const std::string& screen)
{
    // -displayfd 1: the server takes the first free display and writes its
    // number on stdout once it accepts clients.
    _process = std::make_unique<E2E::Process>(
        xvfbProgram, std::vector<std::string>{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"});
    const auto line = _process->ReadLine(std::chrono::seconds(10));
    if (!line || line->empty() || line->find_first_not_of("0123456789") != std::string::npos)
        throw std::runtime_error("the X server did not report a display");
    _name = ":" + *line;
}

VirtualDisplay::~VirtualDisplay() = default;

DrivenClient::DrivenClient(const std::string& program, std::vector<std::string> arguments,
                           std::map<std::string, std::string> environment)
    : _process(std::make_unique<E2E::Process>(program, std::move(arguments), std::move(environment)))
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = _process->ReadLine(std::chrono::seconds(30));
        if (!line)
            break;
        const Json event = Json::parse(*line, nullptr, false);
        if (event.is_object() && event.value("event", "") == "ready")
            return;
    }
    throw std::runtime_error("the client program never said it was ready");
}

DrivenClient::~DrivenClient() = default;

Json DrivenClient::Request(Json request, std::chrono::milliseconds timeout)
{
    const int id = _nextId++;
    request["id"] = id;
    _process->WriteLine(request.dump());
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto line = _process->ReadLine(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        if (!line)
            break;
        const Json answer = Json::parse(*line, nullptr, false);
        if (!answer.is_object() || answer.value("id", -1) != id)
            continue;
        if (!answer.value("ok", false))
            throw std::runtime_error("request " + request.dump() + " failed: " + answer["error"].dump());
        return answer["result"];
    }
    throw std::runtime_error("no answer to " + request.dump());
}

Json DrivenClient::WaitForObject(const std::string& path, const std::function<bool(const Json&)>& pred,
                                 std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Json last;
    while (std::chrono::steady_clock::now() < deadline) {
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
    _process->WriteLine(Json{{"cmd", "quit"}, {"id", _nextId++}}.dump());
    return _process->Wait(std::chrono::seconds(10));
}

pid_t DrivenClient::Pid() const noexcept { return _process->Pid(); }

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
        status.ignore(4096, '\n');
    }
    return std::nullopt;
}

} // namespace Brindlecove::AppTests
