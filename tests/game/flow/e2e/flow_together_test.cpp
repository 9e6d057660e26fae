// SPDX-License-Identifier: MIT
// Two client processes against the game server: after the start both see the
// opening cutscene, each advances at its own pace, and the first level is
// revealed to each only once both have arrived.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/host/server_host.hpp"
#include "tests/e2e/process.hpp"

namespace Brindlecove {
namespace {

using namespace std::chrono_literals;

struct Report {
    std::vector<std::string> lines;
    std::optional<int> exitCode;

    [[nodiscard]] std::optional<std::string> Find(const std::string& prefix) const
    {
        for (const auto& line : lines)
            if (line.rfind(prefix, 0) == 0)
                return line;
        return std::nullopt;
    }
};

Report Collect(E2E::Process& process, std::chrono::steady_clock::time_point deadline)
{
    Report report;
    while (std::chrono::steady_clock::now() < deadline) {
        auto line = process.ReadLine(200ms);
        if (line) {
            report.lines.push_back(*line);
            continue;
        }
        if (auto code = process.Wait(10ms)) {
            report.exitCode = code;
            break;
        }
    }
    return report;
}

TEST(FlowTogether, EachPlayerSeesTheLevelOnlyOnceBothHaveArrived)
{
    Server::ServerSettings settings;
    settings.role = Server::Role::Game;
    settings.port = 0;
    settings.metricsPort.reset();
    settings.logLevel = Server::LogLevel::Off;
    settings.allowAnyRoomId = true;
    Server::ServerHost server(settings);
    server.Start();

    // Logs and device preferences of the clients stay in the test's temporary folder.
    const auto folder = std::filesystem::temp_directory_path() / "bc-flow-together";
    std::filesystem::create_directories(folder);
    auto environment = [&](const std::string& who) {
        return std::map<std::string, std::string>{{"BRINDLECOVE_LOG_DIR", (folder / who).string()},
                                                  {"BRINDLECOVE_PREFERENCES", (folder / (who + ".json")).string()}};
    };
    // Ally reads fast (a fifth of a second of story per frame), OldDog slowly.
    E2E::Process ally(BC_FLOW_CLIENT, {server.Endpoint(), "TOGETHER", "Ally", "host", "0.2"}, environment("ally"));
    E2E::Process oldDog(BC_FLOW_CLIENT, {server.Endpoint(), "TOGETHER", "OldDog", "guest", "0.03"},
                        environment("olddog"));
    const auto deadline = std::chrono::steady_clock::now() + 120s;
    const Report fast = Collect(ally, deadline);
    const Report slow = Collect(oldDog, deadline);
    server.Stop();

    for (const Report* report : {&fast, &slow}) {
        std::string transcript;
        for (const auto& line : report->lines)
            transcript += line + "\n";
        SCOPED_TRACE(transcript);
        EXPECT_EQ(report->exitCode, 0);
        EXPECT_TRUE(report->Find("ARRIVED Cutscene1Intro")) << "both start with the opening cutscene";
        EXPECT_TRUE(report->Find("REVEALED Cutscene1Intro"));
        EXPECT_EQ(report->Find("REVEALED Level1").value_or("none"), "REVEALED Level1 partner=Level1");
    }
    // The fast reader got to the level while the other was still in the cutscene.
    EXPECT_EQ(fast.Find("ARRIVED Level1").value_or("none"), "ARRIVED Level1 partner=Cutscene1Intro");
}

} // namespace
} // namespace Brindlecove
