// SPDX-License-Identifier: MIT
#include "tests/server/integration/harness.hpp"

#include "server/cluster/allocator.hpp"
#include "server/cluster/invitation_code.hpp"
#include "server/core/close_codes.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Server::Testing {
namespace {

class LobbyTest : public testing::Test {
protected:
    std::unique_ptr<Joined> Create(const std::string& name, Rooms::Options extra = {})
    {
        Rooms::Options options = LobbyOptions(name);
        options.merge(extra);
        auto result = Await([&](Rooms::JoinCallback done) {
            client.Create("lobby", options, LobbyTree(), std::move(done));
        });
        EXPECT_TRUE(result) << result.error.code << " " << result.error.message;
        if (!result) return nullptr;
        auto joined = std::make_unique<Joined>(result.room);
        EXPECT_TRUE(joined->WaitForState());
        return joined;
    }
    Rooms::JoinResult JoinById(Rooms::Client& c, const std::string& id, Rooms::Options options)
    {
        return Await([&](Rooms::JoinCallback done) { c.JoinById(id, options, LobbyTree(), std::move(done)); });
    }
    // Sends and waits until the lobby state shows the effect.
    template <class Pred>
    void SendAndWait(Joined& member, std::string_view name, const Rooms::Payload& payload, Pred effect)
    {
        member.room->Send(name, payload);
        EXPECT_TRUE(PumpUntil(effect)) << name;
    }

    // These tests refuse a dozen joins from one address on purpose; the
    // throttle of failed joins has its own test (join_throttle_test).
    static ServerSettings Settings()
    {
        ServerSettings settings = LoopbackSettings(Role::Matchmaker);
        settings.failedJoinBurst = 100;
        return settings;
    }

    ServerHost host{Settings(), nullptr, QuietLog()};
    Rooms::Client client{Started(host).Endpoint()};
    Rooms::Client guestClient{host.Endpoint()};
    Rooms::Client thirdClient{host.Endpoint()};
};

TEST_F(LobbyTest, CreateJoinUnknownIdAndAThirdMember)
{
    auto lobby = Create("Mara");
    ASSERT_TRUE(lobby);
    const std::string code = lobby->room->RoomId();
    EXPECT_TRUE(IsInvitationCode(code)) << code;

    auto guestResult = JoinById(guestClient, code, LobbyOptions("Tobin", std::nullopt));
    ASSERT_TRUE(guestResult) << guestResult.error.message;
    Joined guest(guestResult.room);
    ASSERT_TRUE(PumpUntil([&] { return lobby->Lobby().players().Count() == 2; }));

    const auto* hostEntry = lobby->Lobby().players().Find(lobby->room->SessionId());
    const auto* guestEntry = lobby->Lobby().players().Find(guest.room->SessionId());
    ASSERT_TRUE(hostEntry && guestEntry);
    EXPECT_TRUE(hostEntry->host());
    EXPECT_FALSE(guestEntry->host());
    EXPECT_EQ(hostEntry->sessionId(), lobby->room->SessionId());
    EXPECT_EQ(hostEntry->name(), "Mara");
    EXPECT_EQ(hostEntry->gameVersion(), "1.0.0");
    EXPECT_EQ(hostEntry->gamePlatform(), "LinuxPlayer");
    EXPECT_EQ(guestEntry->gameVersion(), "") << "a client that sends no version gets the empty text";

    const auto third = JoinById(thirdClient, code, LobbyOptions("Lestrade"));
    EXPECT_FALSE(third);
    EXPECT_EQ(third.error.code, Code(CloseCode::RoomFull));
    EXPECT_NE(third.error.message.find("two players"), std::string::npos) << third.error.message;

    const std::string unknown = code == "ZZZZZZ" ? "YYYYYY" : "ZZZZZZ";
    const auto missing = JoinById(thirdClient, unknown, LobbyOptions("Lestrade"));
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error.code, RoomNotFoundError);
}

TEST_F(LobbyTest, OptionsMustBeShortCleanText)
{
    auto lobby = Create("Mara");
    ASSERT_TRUE(lobby);
    // Names the partner's screen would show other than they read: C1
    // controls, direction overrides and isolates, zero-width characters.
    for (const std::string& name :
         {std::string("Les\xfftrade"), std::string("Line\nBreak"), std::string(65, 'n'), std::string("Ma\xc2\x85ra"),
          std::string("Ma\xc2\x9bra"), std::string("\xe2\x80\xae" "araM"), std::string("Ma\xe2\x80\xaara"),
          std::string("Ma\xe2\x81\xa6ra"), std::string("Ma\xe2\x81\xa9ra"), std::string("Ma\xe2\x80\x8bra"),
          std::string("Ma\xe2\x80\x8dra"), std::string("Ma\xe2\x81\xa0ra"), std::string("\xef\xbb\xbfMara")}) {
        const auto refused = JoinById(guestClient, lobby->room->RoomId(), LobbyOptions(name));
        EXPECT_EQ(refused.error.code, Code(CloseCode::BadOptions)) << testing::PrintToString(name);
    }
    EXPECT_EQ(lobby->Lobby().players().Count(), 1u);
    // Letters of any script and the punctuation next to the refused ranges pass.
    const std::string fine = "M\xc3\xbcller \xe2\x80\x90 \xe2\x80\x99 \xe2\x81\xb0 \xce\xa9 \xc2\xa0";
    auto joined = JoinById(guestClient, lobby->room->RoomId(), LobbyOptions(fine));
    ASSERT_TRUE(joined) << joined.error.message;
    ASSERT_TRUE(PumpUntil([&] { return lobby->Lobby().players().Count() == 2; }));
    EXPECT_EQ(lobby->Lobby().players().Find(joined.room->SessionId())->name(), fine);
}

TEST_F(LobbyTest, EveryMessageHasItsEffect)
{
    auto lobby = Create("Mara");
    ASSERT_TRUE(lobby);
    auto guestResult = JoinById(guestClient, lobby->room->RoomId(), LobbyOptions("Tobin"));
    ASSERT_TRUE(guestResult);
    Joined guest(guestResult.room);
    auto& state = lobby->Lobby();
    ASSERT_TRUE(PumpUntil([&] { return state.players().Count() == 2; }));
    auto entry = [&](Joined& who) { return state.players().Find(who.room->SessionId()); };

    SendAndWait(*lobby, "ChooseCharacterCommand", Rooms::Payload().Set("character", "Ally"),
                [&] { return entry(*lobby)->character() == "Ally"; });
    SendAndWait(guest, "ChooseCharacterCommand", Rooms::Payload().Set("character", "OldDog"),
                [&] { return entry(guest)->character() == "OldDog"; });
    SendAndWait(*lobby, "SwitchRoomsPlayerCommand", {}, [&] {
        return entry(*lobby)->character() == "OldDog" && entry(guest)->character() == "Ally";
    });
    SendAndWait(guest, "ChooseCharacterCommand", Rooms::Payload().Set("character", ""),
                [&] { return entry(guest)->character() == ""; });
    SendAndWait(guest, "SetReadyCommand", {}, [&] { return entry(guest)->ready(); });
    SendAndWait(guest, "SetReadyCommand", {}, [&] { return !entry(guest)->ready(); });
    SendAndWait(*lobby, "SetStartingLevelCommand", Rooms::Payload().Set("level", "Cutscene3"),
                [&] { return state.startingLevel() == "Cutscene3"; });
    SendAndWait(guest, "SetConnectionStatusPlayerCommand", Rooms::Payload().Set("status", "failed-to-connect"),
                [&] { return entry(guest)->connectionStatus() == "failed-to-connect"; });

    // The guest may not pick the starting point: refused, counted, unchanged.
    const auto refusedBefore = host.Metrics().RefusedTotal();
    guest.room->Send("SetStartingLevelCommand", Rooms::Payload().Set("level", "Cutscene5"));
    ASSERT_TRUE(PumpUntil([&] { return host.Metrics().RefusedTotal() == refusedBefore + 1; }));
    SendAndWait(*lobby, "SetReadyCommand", {}, [&] { return entry(*lobby)->ready(); });
    EXPECT_EQ(state.startingLevel(), "Cutscene3");

    // No game server registered: the start is answered with capacity-full,
    // and a guest left without a character gets the one the host did not take.
    SendAndWait(*lobby, "GetAllocationCommand", {}, [&] { return state.allocation().status() == "capacity-full"; });
    EXPECT_TRUE(state.gameStarted());
    EXPECT_EQ(state.allocation().port(), 0);
    ASSERT_TRUE(state.allocation().updatedAt());
    EXPECT_EQ(state.allocation().updatedAt()->size(), 20u) << *state.allocation().updatedAt(); // 2026-12-23T07:15:00Z
    EXPECT_EQ(entry(guest)->character(), "Ally");
}

TEST_F(LobbyTest, DefaultFirstPlayerIsTheCreatorsDetectiveWhenNobodyChose)
{
    auto lobby = Create("Mara", {{"defaultFirstPlayer", "Ally"}});
    ASSERT_TRUE(lobby);
    auto guestResult = JoinById(guestClient, lobby->room->RoomId(), LobbyOptions("Tobin"));
    ASSERT_TRUE(guestResult);
    Joined guest(guestResult.room);
    auto& state = lobby->Lobby();
    ASSERT_TRUE(PumpUntil([&] { return state.players().Count() == 2; }));
    EXPECT_EQ(state.players().Find(lobby->room->SessionId())->character(), "");
    SendAndWait(*lobby, "GetAllocationCommand", {}, [&] { return state.gameStarted(); });
    EXPECT_EQ(state.players().Find(lobby->room->SessionId())->character(), "Ally");
    EXPECT_EQ(state.players().Find(guest.room->SessionId())->character(), "OldDog");
}

TEST_F(LobbyTest, CodesAreFreshAndFreedWithTheLobby)
{
    auto first = Create("A");
    auto second = Create("B");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->room->RoomId(), second->room->RoomId());
    const std::string code = first->room->RoomId();
    EXPECT_TRUE(Codes(host.Cluster()).Owner(code));
    first->room->Leave(true);
    ASSERT_TRUE(PumpUntil([&] { return !Codes(host.Cluster()).Owner(code); }));
    const auto gone = JoinById(guestClient, code, LobbyOptions("Late"));
    EXPECT_EQ(gone.error.code, RoomNotFoundError);
}

TEST_F(LobbyTest, ADroppedMemberFindsItsEntryAgain)
{
    auto lobby = Create("Mara");
    ASSERT_TRUE(lobby);
    auto guestResult = JoinById(guestClient, lobby->room->RoomId(), LobbyOptions("Tobin"));
    ASSERT_TRUE(guestResult);
    auto guest = std::make_unique<Joined>(guestResult.room);
    guest->room->Send("ChooseCharacterCommand", Rooms::Payload().Set("character", "OldDog"));
    const std::string session = guest->room->SessionId();
    ASSERT_TRUE(PumpUntil([&] {
        auto* e = lobby->Lobby().players().Find(session);
        return e && e->character() == "OldDog";
    }));
    const std::string token = guest->room->ReconnectionToken();
    guest->room->Leave(false); // not by choice: the seat is kept
    guest.reset();
    Rooms::Client again{host.Endpoint()};
    auto back = Await([&](Rooms::JoinCallback done) { again.Reconnect(token, LobbyTree(), std::move(done)); });
    ASSERT_TRUE(back) << back.error.code << " " << back.error.message;
    Joined rejoined(back.room);
    EXPECT_EQ(rejoined.room->SessionId(), session);
    ASSERT_TRUE(rejoined.WaitForState());
    const auto* entry = rejoined.Lobby().players().Find(session);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->character(), "OldDog");
    EXPECT_EQ(entry->name(), "Tobin");
}

} // namespace
} // namespace Brindlecove::Server::Testing
