// SPDX-License-Identifier: MIT
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Brindlecove::Server {
namespace {

// Checks the text the server emits for operators: key=value log lines and Prometheus metrics. Log
// lines are tested both as the bare result of Format and as a sink receives them, after level
// filtering and with a timestamp in front. The metrics test raises counters and looks for whole
// lines in the rendered text.
TEST(Logger, OutsideTextCannotForgeALineOrAKey)
{
    const std::string line =
        Logger::Format(LogLevel::Warn, "message.refused", {{"name", "Evil\nlevel=error event=fake"}, {"count", 3}});
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The newline comes out as a backslash and an n, and the quotes keep the inner level= and
    // event= within the value of name.
    EXPECT_EQ(line, "level=warn event=message.refused name=\"Evil\\nlevel=error event=fake\" count=3");
}

TEST(Logger, LevelFiltersAndSinkReceivesStampedLines)
{
    std::vector<std::string> lines;
    Logger log(LogLevel::Warn, [&](std::string_view line) { lines.emplace_back(line); });
    log.Info("hidden");
    log.Error("shown", {{"room", "ABC123"}});
    ASSERT_EQ(lines.size(), 1u);
    // "2026-12-23T06:55:01.123Z level=error event=shown room=ABC123"
    EXPECT_EQ(lines[0].substr(25), "level=error event=shown room=ABC123");
    EXPECT_EQ(lines[0][10], 'T');
}

TEST(ServerMetrics, PrometheusTextCarriesEveryCounter)
{
    ServerMetrics metrics;
    metrics.lobbyRooms = 2;
    metrics.messagesIn = 7;
    metrics.Refused(RefusalReason::ForeignSide);
    metrics.Refused(RefusalReason::ForeignSide);
    metrics.Allocation(AllocationOutcome::CapacityFull);
    const std::string text = metrics.RenderPrometheus();
    EXPECT_NE(text.find("brindlecove_rooms{type=\"lobby\"} 2\n"), std::string::npos);
    EXPECT_NE(text.find("brindlecove_messages_in_total 7\n"), std::string::npos);
    EXPECT_NE(text.find("brindlecove_messages_refused_total{reason=\"foreign_side\"} 2\n"), std::string::npos);
    EXPECT_NE(text.find("brindlecove_allocations_total{status=\"capacity-full\"} 1\n"), std::string::npos);
    // Nothing raised this counter, yet its type line is still rendered.
    EXPECT_NE(text.find("# TYPE brindlecove_patches_out_total counter\n"), std::string::npos);
    EXPECT_EQ(metrics.RefusedTotal(), 2u);
}

} // namespace
} // namespace Brindlecove::Server
