// SPDX-License-Identifier: MIT
// Peak resident memory (VmHWM) of the client program once its main menu is
// up: windowed on an X server of its own, and headless. The target is under
// 150 MB; the counter VmHWM_MB is the figure, the time is the start-up to the
// menu. A fresh settings folder per run, so a first-open welcome is included.
// BC_CLIENT_PROGRAM in the environment measures another build of the client
// (an older one, to compare).
#include "tests/apps/support/client_process.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace Brindlecove::AppTests;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double TargetMegabytes = 150.0;

bool MenuShown(DrivenClient& client)
{
    for (const char* screen : {"Canvas/mainMenu", "Canvas/demoWelcome"})
        if (client.Request({{"cmd", "find"}, {"path", screen}}).value("activeInHierarchy", false))
            return true;
    return false;
}

void PeakAtMainMenu(benchmark::State& state, bool windowed)
{
    if (windowed && std::string(BC_XVFB_PROGRAM).empty()) {
        state.SkipWithError("no Xvfb on this machine");
        return;
    }
    const fs::path home = fs::temp_directory_path() / ("brindlecove-memory-" + std::to_string(::getpid()));
    double peakMegabytes = 0;
    for (auto _ : state) {
        fs::remove_all(home);
        fs::create_directories(home);
        std::unique_ptr<VirtualDisplay> display;
        std::map<std::string, std::string> environment{{"XDG_CONFIG_HOME", home.string()}, {"HOME", home.string()}};
        if (windowed) {
            display = std::make_unique<VirtualDisplay>(BC_XVFB_PROGRAM);
            environment["DISPLAY"] = display->Name();
        }
        // Nothing listens there: the menu does not reach the matchmaker until asked.
        std::vector<std::string> arguments{"--test-driver", "--no-embedded-server", "-matchmakerEndpoints",
                                           "ws://127.0.0.1:9"};
        if (!windowed)
            arguments.push_back("--headless");
        const auto start = Clock::now();
        const char* program = std::getenv("BC_CLIENT_PROGRAM");
        DrivenClient client(program != nullptr && *program != '\0' ? program : BC_CLIENT_PROGRAM, arguments,
                            environment);
        while (!MenuShown(client)) {
            if (Clock::now() - start > std::chrono::seconds(60)) {
                state.SkipWithError("the main menu never showed");
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // A few frames drawn and played at the menu before reading the peak.
        for (int i = 0; i < 5; ++i)
            client.Request({{"cmd", "ping"}});
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        const auto peak = PeakResidentKb(client.Pid());
        (void)client.Quit();
        if (!peak) {
            state.SkipWithError("no VmHWM in /proc");
            return;
        }
        peakMegabytes = static_cast<double>(*peak) / 1024.0;
    }
    fs::remove_all(home);
    state.counters["VmHWM_MB"] = peakMegabytes;
    state.counters["target_MB"] = TargetMegabytes;
    state.counters["within_target"] = peakMegabytes < TargetMegabytes ? 1 : 0;
}

void BM_ClientPeakMemoryAtMainMenuWindowed(benchmark::State& state) { PeakAtMainMenu(state, true); }
void BM_ClientPeakMemoryAtMainMenuHeadless(benchmark::State& state) { PeakAtMainMenu(state, false); }

BENCHMARK(BM_ClientPeakMemoryAtMainMenuWindowed)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientPeakMemoryAtMainMenuHeadless)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
