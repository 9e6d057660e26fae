// SPDX-License-Identifier: MIT
// Guessing invitation codes and tokens from one address, against the real
// server on loopback: how many guesses get a real answer.
#include "tests/server/integration/harness.hpp"

#include "rooms/protocol/close_codes.hpp"
#include "server/cluster/invitation_code.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <regex>

namespace Brindlecove::Server::Testing {
namespace {

struct Guess {
    const char* what;
    bool game;       // the game role's port, else the lobbies'
    bool reconnect;  // a made-up token, else a join by a random code
};

std::int64_t MetricValue(const std::string& body, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(body, m, std::regex("\n" + name + " ([0-9]+)\n"))) return -1;
    return std::stoll(m[1]);
}

class JoinThrottle : public testing::TestWithParam<Guess> {};

TEST_P(JoinThrottle, FailedJoinsFromOneAddressGetFewRealAnswers)
{
    const Guess& guess = GetParam();
    std::mutex linesMutex;
    std::vector<std::string> lines;
    auto log = std::make_shared<Logger>(LogLevel::Warn, [&](std::string_view line) {
        const std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    ServerHost host{LoopbackSettings(Role::All), nullptr, log};
    host.Start();
    // A live lobby, so that not every code is wrong by construction.
    Rooms::Client host1{host.Endpoint()};
    auto lobby = Await([&](Rooms::JoinCallback done) { host1.Create("lobby", LobbyOptions("Mara"), LobbyTree(), std::move(done)); });
    ASSERT_TRUE(lobby) << lobby.error.message;
    Rooms::Client client{guess.game ? "ws://127.0.0.1:" + std::to_string(host.GamePort()) : host.Endpoint()};

    int lookedUp = 0, throttled = 0, other = 0;
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < 2s && lookedUp + throttled + other < 5000) {
        const std::string code = NewInvitationCode();
        auto result = Await([&](Rooms::JoinCallback done) {
            if (guess.reconnect) client.Reconnect(code + ":AAAAAAAAAAAAAAAAAAAAAA", LobbyTree(), std::move(done));
            else client.JoinById(code, LobbyOptions("Eve"), guess.game ? GameTree() : LobbyTree(), std::move(done));
        });
        if (result.error.code == Rooms::ErrorCode::RoomNotFound) ++lookedUp;
        else if (result.error.code == Rooms::ErrorCode::RateLimited) ++throttled;
        else ++other;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d guesses in %.2f s; %d looked up (%.1f a second), %d throttled\n", guess.what,
                lookedUp + throttled + other, seconds, lookedUp, lookedUp / seconds, throttled);
    EXPECT_EQ(other, 0);
    // 10 at once, then one after the first block (2 s); the refill of one a
    // minute adds nothing in this time.
    EXPECT_LE(lookedUp, 11);
    EXPECT_GT(throttled, 0);

    const std::string metrics = host.RenderMetrics();
    EXPECT_EQ(MetricValue(metrics, "brindlecove_host_joins_failed_total"), lookedUp);
    EXPECT_EQ(MetricValue(metrics, "brindlecove_host_joins_throttled_total"), throttled);
    const std::lock_guard lock(linesMutex);
    const auto logged = std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("event=join.throttled") != std::string::npos && l.find("address=127.0.0.1 ") != std::string::npos;
    });
    EXPECT_EQ(logged, 1) << "once per address, not once per guess";
}

INSTANTIATE_TEST_SUITE_P(Table, JoinThrottle,
                         testing::Values(Guess{"lobby_by_code", false, false}, Guess{"game_by_id", true, false},
                                         Guess{"lobby_token", false, true}, Guess{"game_token", true, true}),
                         [](const testing::TestParamInfo<Guess>& info) { return std::string(info.param.what); });

} // namespace
} // namespace Brindlecove::Server::Testing
