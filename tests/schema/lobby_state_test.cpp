// SPDX-License-Identifier: MIT
#include "schema/lobby_state.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Brindlecove::Schema {
namespace {

// Pins the field order of the lobby records and checks that changes encoded by one LobbyState
// arrive whole in another. The order test reads names and types from each record's Info(). The
// round trips change a server-side state, call EncodeChanges() and hand the bytes to ApplyPatch()
// on a client. An EncodeChanges() whose result is dropped comes before the edits, so that the next
// patch carries just what the test changed.
TEST(LobbyStateSchema, FieldsInWireOrder) {
    LobbyState s;
    auto names = [](const Rooms::Record& r) {
        return std::vector<std::string>(r.Info().names.begin(), r.Info().names.end());
    };
    EXPECT_EQ(names(s), (std::vector<std::string>{"gameStarted", "players", "allocation", "startingLevel"}));
    EXPECT_EQ(names(LobbyPlayer()), (std::vector<std::string>{"host", "sessionId", "name", "character", "connectionStatus",
                                                         "gameVersion", "gamePlatform", "ready"}));
    EXPECT_EQ(names(s.allocation()), (std::vector<std::string>{"updatedAt", "status", "ip", "port", "secure"}));
    EXPECT_EQ(s.allocation().Info().types[3], Rooms::WireType::UInt16);
    EXPECT_EQ(s.allocation().Info().types[4], Rooms::WireType::Boolean);
}

// Clients from before the secure field decode a plain server's allocation:
// false is never written, in a patch or a full state. True reaches a client.
TEST(LobbyStateRoundTrip, SecureFalseLeavesTheAllocationBytesAsTheyWere) {
    // nullopt skips SetSecure altogether and stands for a sender that never touches the field,
    // while false sets the field to its default. Both must give the same bytes.
    auto allocate = [](LobbyState& s, std::optional<bool> secure) {
        (void)s.EncodeChanges();
        s.allocation().SetStatus("allocated");
        s.allocation().SetIp("game.example.org");
        s.allocation().SetPort(2568);
        if (secure) s.allocation().SetSecure(*secure);
        return s.EncodeChanges();
    };
    LobbyState before, plain, secure, client;
    const auto beforePatch = allocate(before, std::nullopt);
    EXPECT_EQ(allocate(plain, false), beforePatch);
    EXPECT_EQ(plain.EncodeFull(), before.EncodeFull());

    const auto securePatch = allocate(secure, true);
    EXPECT_NE(securePatch, beforePatch);
    ASSERT_TRUE(client.ApplyPatch(securePatch));
    EXPECT_TRUE(client.allocation().secure());
    EXPECT_EQ(client.allocation().port(), 2568);
}

TEST(LobbyStateRoundTrip, MembersAndAllocation) {
    LobbyState server, client;
    (void)server.EncodeChanges();
    LobbyPlayer& host = server.players().Emplace("h1");
    host.SetHost(true);
    host.SetSessionId("h1");
    host.SetName("Rosa");
    host.SetCharacter(""); // chosen nobody yet: present and empty
    host.SetGameVersion("1.4.0");
    server.players().Emplace("g2").SetConnectionStatus("connecting");
    ASSERT_TRUE(client.ApplyPatch(server.EncodeChanges()));

    std::vector<std::string> statuses;
    // Registered after the first patch, so the arrival of h1 and g2 is not recorded. The second
    // patch touches g2 alone among the players, which leaves one entry.
    client.players().OnChange([&](const std::string& key, LobbyPlayer& p) {
        statuses.push_back(key + "=" + p.connectionStatus().value_or("<absent>"));
    });
    std::vector<std::uint16_t> ports;
    client.allocation().OnPortChange([&](std::uint16_t now, std::uint16_t) { ports.push_back(now); }, false);

    server.SetGameStarted(true);
    server.allocation().SetStatus("allocated");
    server.allocation().SetIp("127.0.0.1");
    // 65535 is the largest UInt16, so a port narrowed or sign-extended on the way would not
    // compare equal.
    server.allocation().SetPort(65535);
    server.players().Find("g2")->SetConnectionStatus("connected");
    ASSERT_TRUE(client.ApplyPatch(server.EncodeChanges()));

    EXPECT_TRUE(client.gameStarted());
    // An empty text and an absent one must stay distinct: h1 was given "", g2 was given nothing.
    EXPECT_EQ(client.players().Find("h1")->character(), Rooms::Text(""));
    EXPECT_EQ(client.players().Find("g2")->character(), std::nullopt);
    EXPECT_EQ(statuses, std::vector<std::string>{"g2=connected"});
    EXPECT_EQ(ports, std::vector<std::uint16_t>{server.allocation().port()});
    EXPECT_EQ(client.EncodeFull(), server.EncodeFull());
}

} // namespace
} // namespace Brindlecove::Schema
