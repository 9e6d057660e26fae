// SPDX-License-Identifier: MIT
#include "engine/diagnostics/build_info.hpp"
#include "engine/diagnostics/crash_guard.hpp"
#include "server/core/log.hpp"
#include "server/core/log_file.hpp"
#include "server/core/settings.hpp"
#include "server/host/server_host.hpp"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Brindlecove::Server;
namespace Diagnostics = Brindlecove::Diagnostics;

namespace {

// Gives null when file logging is off; StartLog and the sink in main both take null to mean stderr
// only. An empty logDirectory falls back to the default folder. The role is part of the file name,
// so servers of different roles can share one folder without writing to the same file.
std::unique_ptr<LogFile> OpenLogFile(const ServerSettings& settings)
{
    if (!settings.logToFile) return nullptr;
    const std::filesystem::path folder =
        settings.logDirectory.empty() ? LogFile::DefaultDirectory() : std::filesystem::path(settings.logDirectory);
    return std::make_unique<LogFile>(folder / ("brindlecove-server-" + std::string(RoleName(settings.role)) + ".log"));
}

// The run's first line names the build and the log; a marker a crashed run
// left is reported, then the handlers that leave the next one go in.
void StartLog(Logger& log, const LogFile* file)
{
    const std::string path = file ? file->Path().string() : std::string();
    log.Notice(LogLevel::Info, "server.run", {{"program", "brindlecove-server"},
                              {"version", Diagnostics::BuildVersion()},
                              {"build", Diagnostics::BuildDescription()},
                              {"os", Diagnostics::OperatingSystem()},
                              {"logFile", file ? path : std::string("none")}});
    // A file that can't be opened doesn't stop the server. The object still exists, and this
    // warning can be read because the sink writes to stderr before it tries the file.
    if (file != nullptr && !file->IsOpen()) log.Warn("server.log_file_unavailable", {{"logFile", path}});
    if (file != nullptr) {
        if (const auto previous = Diagnostics::CrashGuard::TakeMarker(file->Path())) {
            log.Notice(LogLevel::Warn, "server.last_run_ended_unexpectedly", {{"logFile", path}, {"lastLine", *previous}});
        }
    }
    try {
        // Without a file the last line still reaches stderr.
        Diagnostics::CrashGuard::Install(file ? file->Path() : std::filesystem::path(),
                                         "level=error event=server.crashed reason=");
    } catch (const std::exception& e) {
        log.Warn("server.no_crash_report", {{"error", e.what()}});
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The program name is skipped. The views point into argv, which outlives them because it lasts
    // as long as main.
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const SettingsResult parsed = ParseSettings(args, ProcessEnvironment());
    // Tested before the settings, so a request for help exits with 0 even when no settings came
    // back.
    if (parsed.helpRequested) {
        std::fputs(HelpText("brindlecove-server").c_str(), stdout);
        return 0;
    }
    if (!parsed.settings) {
        std::fprintf(stderr, "brindlecove-server: %s\n", parsed.error.c_str());
        // Exit code 2 means a bad command line; a server that fails to start exits with 1.
        return 2;
    }

    // Blocked before any thread starts, so every thread inherits the mask and
    // only sigwait below sees the signals.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Shared with the sink: the log lives as long as the host's threads.
    const std::shared_ptr<LogFile> file = OpenLogFile(*parsed.settings);
    // A string_view need not end in a null, so the line is written by its length and the newline
    // is added separately.
    auto log = std::make_shared<Logger>(parsed.settings->logLevel, [file](std::string_view line) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
        if (file) file->Write(line);
    });
    StartLog(*log, file.get());
    ServerHost host(*parsed.settings, nullptr, log);
    try {
        host.Start();
    } catch (const std::exception& e) {
        log->Error("server.start_failed", {{"error", e.what()}});
        return 1;
    }
    std::printf("listening %s\n", host.Endpoint().c_str());
    if (host.MetricsPort()) std::printf("metrics http://%s:%u/metrics\n", parsed.settings->listenAddress.c_str(), *host.MetricsPort());
    // Stdout into a pipe is fully buffered, so without the flush a process waiting for the address
    // would see nothing while main sits in sigwait.
    std::fflush(stdout);

    int signal = 0;
    // The main thread sleeps here while the host serves. A stop signal that came during Start
    // stayed pending behind the mask and is taken at once.
    sigwait(&stopSignals, &signal);
    log->Info("server.signal", {{"signal", signal == SIGTERM ? "SIGTERM" : "SIGINT"}});
    // This runs as ordinary code on the main thread, not in a signal handler, so it is free to
    // lock, allocate and log.
    host.Stop();
    return 0;
}
