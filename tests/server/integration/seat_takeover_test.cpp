// SPDX-License-Identifier: MIT
// A reconnection token replayed while its seat is live, against the real
// server on loopback: the old socket gets 4409 and the takeover is logged
// once, with both sockets.
#include "tests/server/integration/harness.hpp"

#include "rooms/protocol/close_codes.hpp"

#include <gtest/gtest.h>

#include <mutex>
#include <regex>

namespace Brindlecove::Server::Testing {
namespace {

struct Seat {
    const char* what;
    bool game; // a game room on the game role's port, else a lobby
};

class SeatTakeover : public testing::TestWithParam<Seat> {};

TEST_P(SeatTakeover, OldConnectionIsClosedWith4409AndBothPeersAreLoggedOnce)
{
    const Seat& kind = GetParam();
    std::mutex linesMutex;
    std::vector<std::string> lines;
    auto log = std::make_shared<Logger>(LogLevel::Info, [&](std::string_view line) {
        const std::lock_guard lock(linesMutex);
        lines.emplace_back(line);
    });
    ServerSettings settings = LoopbackSettings(Role::All);
    settings.allowAnyRoomId = true;
    ServerHost host{settings, nullptr, log};
    host.Start();
    const std::string endpoint = kind.game ? "ws://127.0.0.1:" + std::to_string(host.GamePort()) : host.Endpoint();

    Rooms::Client first{endpoint};
    auto created = Await([&](Rooms::JoinCallback done) {
        if (kind.game) first.Create("game", GameOptions("TAKE01", "Ally"), GameTree(), std::move(done));
        else first.Create("lobby", LobbyOptions("Mara"), LobbyTree(), std::move(done));
    });
    ASSERT_TRUE(created) << created.error.message;
    Joined original{created.room};
    ASSERT_TRUE(original.WaitForState());

    // The token from another client, while the first socket is still live.
    Rooms::Client second{endpoint};
    auto taken = Await([&](Rooms::JoinCallback done) {
        second.Reconnect(original.room->ReconnectionToken(), kind.game ? GameTree() : LobbyTree(), std::move(done));
    });
    ASSERT_TRUE(taken) << taken.error.message;
    Joined replacement{taken.room};
    ASSERT_TRUE(PumpUntil([&] { return original.leftCode.has_value(); }));
    EXPECT_EQ(*original.leftCode, Rooms::ErrorCode::SessionReplaced);
    EXPECT_EQ(taken.room->SessionId(), original.room->SessionId());
    // Give a second line, were one written, the time to arrive.
    ASSERT_TRUE(replacement.WaitForState());
    host.Stop();

    const std::lock_guard lock(linesMutex);
    std::vector<std::string> takeovers;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(takeovers),
                 [](const std::string& l) { return l.find("event=seat.taken_over") != std::string::npos; });
    ASSERT_EQ(takeovers.size(), 1u) << "once per takeover";
    const std::string& line = takeovers.front();
    EXPECT_NE(line.find(std::string("roomType=") + (kind.game ? "game" : "lobby")), std::string::npos) << line;
    EXPECT_NE(line.find("session=" + original.room->SessionId()), std::string::npos) << line;
    std::smatch oldPeer, newPeer;
    ASSERT_TRUE(std::regex_search(line, oldPeer, std::regex("oldPeer=\"?127\\.0\\.0\\.1:([0-9]+)"))) << line;
    ASSERT_TRUE(std::regex_search(line, newPeer, std::regex("newPeer=\"?127\\.0\\.0\\.1:([0-9]+)"))) << line;
    // Two sockets of one machine: only their ports tell them apart.
    EXPECT_NE(oldPeer[1].str(), newPeer[1].str()) << line;
    EXPECT_EQ(line.find("level=warn"), line.find("level=")) << line;
}

INSTANTIATE_TEST_SUITE_P(Table, SeatTakeover, testing::Values(Seat{"lobby", false}, Seat{"game", true}),
                         [](const testing::TestParamInfo<Seat>& info) { return std::string(info.param.what); });

} // namespace
} // namespace Brindlecove::Server::Testing
