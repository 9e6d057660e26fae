// SPDX-License-Identifier: MIT
#include "server/core/log.hpp"
#include "server/core/settings.hpp"
#include "server/host/server_host.hpp"

#include <csignal>
#include <cstdio>
#include <exception>
#include <memory>
#include <string_view>
#include <vector>

using namespace Brindlecove::Server;

int main(int argc, char** argv)
{
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const SettingsResult parsed = ParseSettings(args, ProcessEnvironment());
    if (parsed.helpRequested) {
        std::fputs(HelpText("brindlecove-server").c_str(), stdout);
        return 0;
    }
    if (!parsed.settings) {
        std::fprintf(stderr, "brindlecove-server: %s\n", parsed.error.c_str());
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and
    // only sigwait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto log = std::make_shared<Logger>(parsed.settings->logLevel);
    ServerHost host(*parsed.settings, nullptr, log);
    try {
        host.Start();
    } catch (const std::exception& e) {
        log->Error("server.start_failed", {{"error", e.what()}});
        return 1;
    }
    std::printf("listening %s\n", host.Endpoint().c_str());
    if (host.MetricsPort()) std::printf("metrics http://%s:%u/metrics\n", parsed.settings->listenAddress.c_str(), *host.MetricsPort());
    std::fflush(stdout);

    int signal = 0;
    sigwait(&stopSignals, &signal);
    log->Info("server.signal", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
    host.Stop();
    return 0;
}
