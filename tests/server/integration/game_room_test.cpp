// SPDX-License-Identifier: MIT
#include "tests/server/integration/harness.hpp"

#include "rooms/protocol/close_codes.hpp"
#include "server/cluster/message_bus.hpp"
#include "server/core/close_codes.hpp"
#include "server/rules/puzzle_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Brindlecove::Server::Testing {
namespace {

using Rooms::Payload;

class GameRoomTest : public testing::Test {
protected:
    static ServerSettings Settings()
    {
        ServerSettings s = LoopbackSettings(Role::Game);
        s.seatReservationSeconds = 30;
        return s;
    }
    // What the matchmaker does when it allocates this server for a lobby.
    void Expect(const std::string& roomId)
    {
        Bus(host.Cluster()).Publish(GameServerChannel(host.GameServerId()), "expect " + roomId);
    }
    Rooms::JoinResult Create(Rooms::Client& c, const std::string& id, const std::string& character)
    {
        return Await([&](Rooms::JoinCallback done) {
            c.Create("game", GameOptions(id, character), GameTree(), std::move(done));
        });
    }
    Rooms::JoinResult JoinById(Rooms::Client& c, const std::string& id, const std::string& character)
    {
        return Await([&](Rooms::JoinCallback done) {
            c.JoinById(id, GameOptions(id, character), GameTree(), std::move(done));
        });
    }
    // Ally hosts, OldDog joins.
    void OpenPair(const std::string& id)
    {
        Expect(id);
        auto a = Create(allyClient, id, "Ally");
        ASSERT_TRUE(a) << a.error.message;
        auto o = JoinById(oldDogClient, id, "OldDog");
        ASSERT_TRUE(o) << o.error.message;
        ally = std::make_unique<Joined>(a.room);
        oldDog = std::make_unique<Joined>(o.room);
        ASSERT_TRUE(PumpUntil([&] { return ally->room->HasState() && ally->Game().players().Count() == 2; }));
    }

    ServerHost host{Settings(), nullptr, QuietLog()};
    Rooms::Client allyClient{Started(host).Endpoint()};
    Rooms::Client oldDogClient{host.Endpoint()};
    std::unique_ptr<Joined> ally, oldDog;
};

TEST_F(GameRoomTest, TwoHostsRacingForOneCodeEndInOneRoom)
{
    Expect("RACE01");
    std::optional<Rooms::JoinResult> first, second;
    allyClient.Create("game", GameOptions("RACE01", "Ally"), GameTree(), [&](Rooms::JoinResult r) { first = std::move(r); });
    oldDogClient.Create("game", GameOptions("RACE01", "OldDog"), GameTree(), [&](Rooms::JoinResult r) { second = std::move(r); });
    ASSERT_TRUE(PumpUntil([&] { return first && second; }));
    ASSERT_NE(static_cast<bool>(*first), static_cast<bool>(*second)) << "exactly one create wins";
    Rooms::JoinResult& loser = *first ? *second : *first;
    EXPECT_EQ(loser.error.code, Rooms::ErrorCode::RoomIdTaken);
    // The loser joins the room that won, as a host whose create failed does.
    auto& loserClient = *first ? oldDogClient : allyClient;
    auto joined = JoinById(loserClient, "RACE01", *first ? "OldDog" : "Ally");
    ASSERT_TRUE(joined);
    Joined winner((*first ? *first : *second).room);
    ASSERT_TRUE(PumpUntil([&] { return winner.room->HasState() && winner.Game().players().Count() == 2; }));
    EXPECT_EQ(joined.room->RoomId(), winner.room->RoomId());
}

TEST_F(GameRoomTest, EntriesCarryTheJoinOptionsAndRefusalsSayWhy)
{
    OpenPair("PAIR01");
    const auto& players = ally->Game().players();
    const auto* a = players.Find(ally->room->SessionId());
    const auto* o = players.Find(oldDog->room->SessionId());
    ASSERT_TRUE(a && o);
    EXPECT_EQ(a->character(), "Ally");
    EXPECT_EQ(o->character(), "OldDog");
    EXPECT_TRUE(a->host());
    EXPECT_EQ(o->gamePlatform(), "LinuxPlayer");

    Rooms::Client third{host.Endpoint()};
    EXPECT_EQ(JoinById(third, "PAIR01", "Ally").error.code, Code(CloseCode::RoomFull));
    EXPECT_EQ(JoinById(third, "NOSUCH", "Ally").error.code, RoomNotFoundError);
    Expect("PAIR02");
    EXPECT_EQ(Create(third, "PAIR02", "Moriarty").error.code, Code(CloseCode::BadOptions));
    auto turned = GameOptions("PAIR02", "Ally");
    turned["name"] = "\xe2\x80\xaeMara";
    const auto refusedName = Await([&](Rooms::JoinCallback done) { third.Create("game", turned, GameTree(), std::move(done)); });
    EXPECT_EQ(refusedName.error.code, Code(CloseCode::BadOptions)) << "a name that turns the text after it around";
    // The refused create left the id to try again.
    EXPECT_TRUE(Create(third, "PAIR02", "Ally"));
}

TEST_F(GameRoomTest, TheSeatIsKeptAcrossADropWithItsEntryIntact)
{
    OpenPair("SEAT01");
    oldDog->room->Send("MovedToLevelPlayerCommand", Payload().Set("level", "Level1"));
    const std::string session = oldDog->room->SessionId();
    ASSERT_TRUE(PumpUntil([&] {
        const auto* e = ally->Game().players().Find(session);
        return e && e->level() == "Level1";
    }));
    const std::string token = oldDog->room->ReconnectionToken();
    oldDog->room->Leave(false);
    oldDog.reset();
    // The partner still sees the entry while the seat waits.
    Rooms::Pump();
    ASSERT_TRUE(ally->Game().players().Find(session));

    Rooms::Client back{host.Endpoint()};
    auto again = Await([&](Rooms::JoinCallback done) { back.Reconnect(token, GameTree(), std::move(done)); });
    ASSERT_TRUE(again) << again.error.code << " " << again.error.message;
    Joined rejoined(again.room);
    EXPECT_EQ(rejoined.room->SessionId(), session);
    ASSERT_TRUE(rejoined.WaitForState());
    const auto* entry = rejoined.Game().players().Find(session);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->character(), "OldDog");
    EXPECT_EQ(entry->level(), "Level1");
    EXPECT_EQ(rejoined.Game().players().Count(), 2u);
}

TEST_F(GameRoomTest, ReconnectingIntoARoomThatIsGoneFailsWith4212)
{
    OpenPair("GONE01");
    const std::string token = oldDog->room->ReconnectionToken();
    oldDog->room->Leave(false);
    ally->room->Leave(true);
    // Nobody comes back within the window of a short-lived server.
    host.Stop();
    ServerSettings s = Settings();
    s.port = host.Port();
    ServerHost restarted{s, nullptr, QuietLog()};
    restarted.Start();
    Rooms::Client back{restarted.Endpoint()};
    auto again = Await([&](Rooms::JoinCallback done) { back.Reconnect(token, GameTree(), std::move(done)); });
    EXPECT_FALSE(again);
    EXPECT_EQ(again.error.code, RoomNotFoundError);
}

struct BadMessage {
    std::string label;
    bool fromAlly;
    std::string name;
    Payload payload;
    // Non-finite floats never reach a room: the transport's decoder refuses
    // the frame and closes that connection with 4400.
    bool transportRefuses = false;
};

Rooms::PayloadValue B(bool value) { return Rooms::PayloadValue{value}; }

std::vector<BadMessage> BadMessages()
{
    const auto& d = Rules::DefaultPuzzleData();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"ally_turns_olddogs_radio", true, "ChangeWalkieTalkieNumberCommand", Payload().Set("change", 1).Set("isNumber1", B(false))},
        {"olddog_turns_allys_radio", false, "ChangeWalkieTalkieNumberCommand", Payload().Set("change", 1).Set("isNumber1", B(true))},
        {"olddog_solves_allys_door", false, "SetDoorKnockSolvedCommand", Payload().Set("value", B(true)).Set("isSolved1", B(true))},
        {"ally_moves_olddogs_cursor", true, "MoveCatMouseCursorCommand", Payload().Set("tileIndex", "3").Set("cursor1", B(false))},
        {"olddog_holds_allys_light", false, "SetUVLightHoldingCommand", Payload().Set("holding", B(true)).Set("isPlayer1", B(true))},
        {"ally_sets_olddogs_valve", true, "SetValveSpeedCommand", Payload().Set("speed", 5.0f).Set("isPlayerA", B(false))},
        {"olddog_stands_for_ally", false, "ChangePlayerLocationCommand", Payload().Set("value", "CatMouse").Set("isPlayer1", B(true))},
        {"ally_holds_olddogs_submit", true, "SetFinalDeviceHoldingCommand", Payload().Set("holding", B(true)).Set("isPlayer1", B(false))},
        {"unknown_name", true, "OpenAllDoorsCommand", Payload()},
        {"force_solve_in_production", true, "ForceSolveWalkieTalkieCommand", Payload()},
        {"missing_member", true, "SetCatMouseLevelCommand", Payload()},
        {"wrong_type", true, "MoveBrickCommand", Payload().Set("id", "0")},
        {"nan_axis", false, "SetCraneDirectionCommand", Payload().Set("axisX", Rooms::PayloadValue{nan}).Set("axisY", 0.0f), true},
        {"infinite_speed", true, "MoveFinalDeviceArmCommand", Payload().Set("index", "Circle").Set("speed", Rooms::PayloadValue{inf}), true},
        {"arrow_out_of_range", true, "MoveCatMouseArrowCommand", Payload().Set("arrowIndex", std::to_string(d.catMouse.arrowCount)).Set("tileIndex", "1")},
        {"valve_out_of_range", true, "RotateValveCommand", Payload().Set("valveIndex", d.pipesAndValves.valveCount)},
        {"portal_out_of_range", true, "SetPortalCommand", Payload().Set("portalIndex", -1).Set("color", "ColorA")},
        {"brick_out_of_range", false, "MoveBrickCommand", Payload().Set("id", static_cast<int>(d.slider.bricks.size()))},
        {"unknown_platform", true, "MoveXWaterPhysicsPlatformCommand", Payload().Set("index", "nowhere").Set("change", 1.0f)},
        {"oversized_scene_name", true, "MovedToLevelPlayerCommand", Payload().Set("level", std::string(200, 'x'))},
        {"enum_as_number", false, "SwitchMazeMagnetsActivatedCommand", Payload().Set("magnetsActivated", 1)},
    };
}

class GameRoomRefuses : public GameRoomTest, public testing::WithParamInterface<BadMessage> {};

TEST_P(GameRoomRefuses, WithTheStateUnchanged)
{
    OpenPair("BAD001");
    const BadMessage& bad = GetParam();
    const auto before = host.RoomState("BAD001");
    ASSERT_TRUE(before);
    const auto refusedBefore = host.Metrics().RefusedTotal();
    Joined& sender = bad.fromAlly ? *ally : *oldDog;
    sender.room->Send(bad.name, bad.payload);
    if (bad.transportRefuses) {
        ASSERT_TRUE(PumpUntil([&] { return sender.leftCode.has_value(); }));
        EXPECT_EQ(*sender.leftCode, Rooms::ErrorCode::MalformedFrame);
        EXPECT_EQ(host.RoomState("BAD001"), before);
        return;
    }
    ASSERT_TRUE(PumpUntil([&] { return host.Metrics().RefusedTotal() == refusedBefore + 1; }));
    EXPECT_EQ(host.RoomState("BAD001"), before);

    // The same connection still works: a good message is applied.
    sender.room->Send("PlayerKnockedCommand");
    EXPECT_TRUE(PumpUntil([&] { return host.RoomState("BAD001") != before; }));
}

INSTANTIATE_TEST_SUITE_P(Table, GameRoomRefuses, testing::ValuesIn(BadMessages()),
                         [](const testing::TestParamInfo<BadMessage>& info) { return info.param.label; });

TEST_F(GameRoomTest, PlainSettersReachBothPlayers)
{
    OpenPair("SET001");
    oldDog->room->Send("ChangePlayerLocationCommand", Payload().Set("value", "MagnetCrane").Set("isPlayer1", Rooms::PayloadValue{false}));
    ally->room->Send("PlayerKnockedCommand");
    ally->room->Send("SetCraneDirectionCommand", Payload().Set("axisX", 0.5f).Set("axisY", -1.0f));
    ally->room->Send("SwitchCraneActivatedCommand");
    oldDog->room->Send("IncrementRecycledCansCommand");
    oldDog->room->Send("SwitchMazeMagnetsActivatedCommand", Payload().Set("magnetsActivated", "Right"));
    ally->room->Send("MoveCatMouseArrowCommand", Payload().Set("arrowIndex", "1").Set("tileIndex", "7"));
    oldDog->room->Send("MovedToLevelPlayerCommand", Payload().Set("level", "Level1"));
    auto& s = oldDog->Game();
    // Two sockets: the server sees Ally's and OldDog's messages in either
    // order, so wait for the last message of each sender.
    ASSERT_TRUE(PumpUntil([&] {
        return s.level() == "Level1" && s.level1().catMouse().arrows().Count() > 1
               && s.level1().catMouse().arrows()[1].tileIndex() == "7";
    }));
    EXPECT_EQ(s.gameWorld().playerLocation().location2(), 7);
    EXPECT_EQ(s.gameWorld().playerKnock().knockA(), 1);
    EXPECT_FLOAT_EQ(s.level1().magnetCrane().axisX(), 0.5f);
    EXPECT_TRUE(s.level1().magnetCrane().activated());
    EXPECT_EQ(s.level1().magnetCrane().recycledCans(), 1);
    EXPECT_EQ(s.level1().magnetMaze().magnetsActivated(), 2);
    EXPECT_EQ(s.level1().catMouse().arrows()[1].tileIndex(), "7");
}

// A message the room refuses: counted once, the state as it was.
void ExpectRefused(ServerHost& host, const std::string& roomId, Joined& sender, const std::string& name,
                   const Payload& payload)
{
    SCOPED_TRACE(name);
    const auto before = host.RoomState(roomId);
    const auto refused = host.Metrics().RefusedTotal();
    sender.room->Send(name, payload);
    ASSERT_TRUE(PumpUntil([&] { return host.Metrics().RefusedTotal() == refused + 1; }));
    EXPECT_EQ(host.RoomState(roomId), before);
}

Payload Arrow(int slot, const std::string& tile)
{
    return Payload().Set("arrowIndex", std::to_string(slot)).Set("tileIndex", tile);
}

TEST_F(GameRoomTest, ACatMouseLevelChangeSendsEveryArrowHomeAndOnlyStepsToTheNextRegularLevel)
{
    OpenPair("CATS01");
    const auto& d = Rules::DefaultPuzzleData().catMouse;
    const int allys = 0, oldDogs = d.arrowCount - 1; // one slot of each half
    auto& seen = oldDog->Game().level1().catMouse();
    auto arrowAt = [&](int slot) { return seen.arrows()[static_cast<std::size_t>(slot)].tileIndex(); };
    ally->room->Send("MoveCatMouseArrowCommand", Arrow(allys, "7"));
    oldDog->room->Send("MoveCatMouseArrowCommand", Arrow(oldDogs, "9"));
    ASSERT_TRUE(PumpUntil([&] { return arrowAt(allys) == "7" && arrowAt(oldDogs) == "9"; }));

    // Each half is its owner's; one tile takes one arrow; one text per tile.
    ExpectRefused(host, "CATS01", *oldDog, "MoveCatMouseArrowCommand", Arrow(allys, "3"));
    ExpectRefused(host, "CATS01", *ally, "MoveCatMouseArrowCommand", Arrow(oldDogs, "3"));
    ExpectRefused(host, "CATS01", *ally, "MoveCatMouseArrowCommand", Arrow(allys + 1, "9"));
    ExpectRefused(host, "CATS01", *ally, "MoveCatMouseArrowCommand", Arrow(allys, "09"));
    ExpectRefused(host, "CATS01", *ally, "MoveCatMouseCursorCommand",
                  Payload().Set("tileIndex", "-0").Set("cursor1", B(true)));

    ally->room->Send("SetCatMouseLevelStartedCommand", Payload().Set("started", B(true)));
    ASSERT_TRUE(PumpUntil([&] { return seen.levelStarted(); }));
    ExpectRefused(host, "CATS01", *ally, "MoveCatMouseArrowCommand", Arrow(allys, "3"));

    // Both screens ask for the next level when the mice arrive: one step,
    // the repeat quietly ignored.
    const auto refused = host.Metrics().RefusedTotal();
    ally->room->Send("SetCatMouseLevelCommand", Payload().Set("level", 1));
    oldDog->room->Send("SetCatMouseLevelCommand", Payload().Set("level", 1));
    ASSERT_TRUE(PumpUntil([&] { return seen.level() == 1; }));
    ally->room->Send("PlayerKnockedCommand");
    oldDog->room->Send("PlayerKnockedCommand");
    ASSERT_TRUE(PumpUntil([&] {
        const auto& knock = oldDog->Game().gameWorld().playerKnock();
        return knock.knockA() == 1 && knock.knockB() == 1;
    }));
    EXPECT_EQ(host.Metrics().RefusedTotal(), refused);
    EXPECT_EQ(seen.level(), 1);
    EXPECT_FALSE(seen.levelStarted());
    for (std::size_t i = 0; i < seen.arrows().Count(); ++i) EXPECT_EQ(seen.arrows()[i].tileIndex(), "-1") << i;

    // No jump ahead, no way back, and the bonus level past the regular ones
    // stays on the screen that plays it.
    ExpectRefused(host, "CATS01", *ally, "SetCatMouseLevelCommand", Payload().Set("level", 3));
    ExpectRefused(host, "CATS01", *oldDog, "SetCatMouseLevelCommand", Payload().Set("level", 0));
    for (int level = 2; level <= d.levelCount; ++level) {
        ally->room->Send("SetCatMouseLevelCommand", Payload().Set("level", level));
        ASSERT_TRUE(PumpUntil([&] { return seen.level() == level; }));
    }
    ExpectRefused(host, "CATS01", *ally, "SetCatMouseLevelCommand", Payload().Set("level", d.levelCount + 1));
}

TEST_F(GameRoomTest, AnArmAMessageSetsTurningIsSteppedToItsEndStopThenTheRoomFallsQuiet)
{
    OpenPair("MOV001");
    int patches = 0;
    const auto counting = oldDog->room->OnStateChange([&](Rooms::SyncRoot&, bool) { ++patches; });
    const auto& triangle = oldDog->Game().level1().finalDevice().triangle();
    const auto& d = Rules::DefaultPuzzleData().finalDevice;
    // The room came to rest at its creation; the message wakes its steps.
    ally->room->Send("MoveFinalDeviceArmCommand", Payload().Set("index", "Triangle").Set("speed", -1.0));
    ASSERT_TRUE(PumpUntil([&] { return triangle.tiltAngle() == static_cast<float>(d.minAngle); }));
    EXPECT_GT(patches, 2) << "the arm reached its end stop in steps, not in one patch";
    // At its end stop, still at speed -1: nothing moves, nothing is sent.
    const int atRest = patches;
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(patches, atRest);
}

TEST_F(GameRoomTest, AClientThatKeepsSendingBadMessagesIsClosed)
{
    ServerSettings s = Settings();
    s.maxRefusedBeforeClose = 3;
    ServerHost strict{s, nullptr, QuietLog()};
    strict.Start();
    Bus(strict.Cluster()).Publish(GameServerChannel(strict.GameServerId()), "expect STRICT");
    Rooms::Client c{strict.Endpoint()};
    auto r = Await([&](Rooms::JoinCallback done) { c.Create("game", GameOptions("STRICT", "Ally"), GameTree(), std::move(done)); });
    ASSERT_TRUE(r);
    Joined joined(r.room);
    for (int i = 0; i < 4; ++i) joined.room->Send("NoSuchCommand");
    ASSERT_TRUE(PumpUntil([&] { return joined.leftCode.has_value(); }));
    EXPECT_EQ(*joined.leftCode, Code(CloseCode::TooManyRefused));
}

TEST_F(GameRoomTest, AFloodIsThrottledThenClosedAndCounted)
{
    OpenPair("FLOOD1");
    for (int i = 0; i < 1000; ++i) ally->room->Send("PlayerKnockedCommand");
    ASSERT_TRUE(PumpUntil([&] { return ally->leftCode.has_value(); }));
    EXPECT_EQ(*ally->leftCode, Rooms::ErrorCode::RateLimited);
    EXPECT_GT(host.Metrics().RefusedCount(RefusalReason::Flooding), 0u);
    // The partner is not affected.
    EXPECT_FALSE(oldDog->leftCode);
}

TEST_F(GameRoomTest, ShutdownClosesClientsWithACodeThatIsNotATransportLoss)
{
    OpenPair("STOP01");
    host.Stop();
    ASSERT_TRUE(PumpUntil([&] { return ally->leftCode && oldDog->leftCode; }));
    EXPECT_EQ(*ally->leftCode, Code(CloseCode::Shutdown));
    EXPECT_FALSE(Rooms::IsTransportCloseCode(*oldDog->leftCode));
}

} // namespace
} // namespace Brindlecove::Server::Testing
