// SPDX-License-Identifier: MIT
#include "server/game/expected_rooms.hpp"
#include "server/host/remote_fleet.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace Brindlecove::Server {
namespace {

// Checks comparison of secrets, parsing of matchmaker URLs, and the bookkeeping of room ids that
// wait for their room. The tests share no state. The room test passes in its own time points, so
// expiry is checked without waiting.
TEST(FleetHelpers, SecretsCompareWhole)
{
    EXPECT_TRUE(SameSecret("correct horse", "correct horse"));
    for (const char* other : {"correct hors", "correct horse!", "Correct horse", ""}) {
        EXPECT_FALSE(SameSecret("correct horse", other)) << other;
    }
}

TEST(FleetHelpers, MatchmakerUrls)
{
    const auto url = ParseHttpUrl("http://mm.internal:2569/anything");
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host, "mm.internal");
    EXPECT_EQ(url->port, 2569);
    for (const char* bad : {"https://mm:1", "http://mm", "http://:80", "http://mm:0", "http://mm:70000", "mm:80"}) {
        EXPECT_FALSE(ParseHttpUrl(bad)) << bad;
    }
}

TEST(ExpectedRooms, AnIdIsTakenOnceAndExpiresIntoARelease)
{
    using namespace std::chrono_literals;
    std::vector<std::string> released;
    // With a five-minute limit, BBBBBB is due at minute 6. Taking it at minute 7 fails and drops
    // it without calling the release callback.
    ExpectedRooms expected(5min, [&](const std::string& id) { released.push_back(id); });
    const ExpectedRooms::Clock::time_point t0{};
    expected.Expect("AAAAAA", t0);
    expected.Expect("BBBBBB", t0 + 1min);
    EXPECT_TRUE(expected.Take("AAAAAA", t0 + 1min));
    EXPECT_FALSE(expected.Take("AAAAAA", t0 + 1min)) << "one room per allocation";
    EXPECT_FALSE(expected.Take("BBBBBB", t0 + 7min)) << "too late";
    expected.Expect("CCCCCC", t0 + 10min);
    // Adding an id also sweeps the overdue ones: CCCCCC was due at minute 15, so it is released
    // here and only DDDDDD stays.
    expected.Expect("DDDDDD", t0 + 20min);
    EXPECT_EQ(released, (std::vector<std::string>{"CCCCCC"}));
    EXPECT_EQ(expected.Count(), 1u);
}

} // namespace
} // namespace Brindlecove::Server
