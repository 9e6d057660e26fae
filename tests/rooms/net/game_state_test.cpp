// SPDX-License-Identifier: MIT
// The game's own state tree carried by the transport: players keyed by
// session id, a puzzle field changed by a message, a reconnection that finds
// the entry again.
#include "rooms/client/client.hpp"
#include "rooms/server/room_server.hpp"
#include "schema/game_state.hpp"
#include "schema/game_world.hpp"
#include "schema/level1_devices.hpp"
#include "tests/rooms/net/test_room.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Rooms::Testing {
namespace {

using Schema::GameState;

// A server-side room holding one GameState. Joins add player entries and a single known message
// changes a walkie-talkie number; the tests then wait for the clients' copies of the tree to show
// the same values.
class GameRoom final : public RoomLogic {
public:
    SyncRoot& State() override { return state; }

    // Fills in the player before Set takes it, because the move leaves `player` null. The map key
    // and the stored session id are the same string, so a client can look up its own entry by its
    // room's session id. Without a "character" option the entry keeps its default character.
    JoinDecision OnJoin(RoomClient& client, const Options& options) override {
        auto player = std::make_unique<Schema::GamePlayer>();
        player->SetSessionId(client.SessionId());
        if (auto it = options.find("character"); it != options.end()) player->SetCharacter(it->second);
        state.players().Set(client.SessionId(), std::move(player));
        return JoinDecision::Accept();
    }
    // Leaves the player's entry in the map in both cases. That is what lets a client that
    // reconnects find the same entry with its character.
    void OnLeave(RoomClient& client, bool consented) override {
        if (!consented) AllowReconnection(client, 30);
    }
    // Other message names are ignored. A missing "change" counts as 0 and a missing "isNumber1"
    // selects number2. The sum is computed as int and then narrowed to 8 bits, so 127 plus 1 is
    // stored as -128.
    void OnMessage(RoomClient&, std::string_view name, const Payload& payload) override {
        if (name != "ChangeWalkieTalkieNumberCommand") return;
        auto& walkie = state.level1().walkieTalkie();
        const auto change = static_cast<std::int8_t>(payload.GetInt("change").value_or(0));
        if (payload.GetBool("isNumber1").value_or(false)) walkie.SetNumber1(static_cast<std::int8_t>(walkie.number1() + change));
        else walkie.SetNumber2(static_cast<std::int8_t>(walkie.number2() + change));
    }

    GameState state;
};

class GameStateTransportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The second function derives the room's id from the creator's options, so a guest can
        // join by the "ABC123" that the host chose.
        server.Define({"game", [] { return std::make_unique<GameRoom>(); },
                       [](const Options& o) { return o.contains("roomId") ? o.at("roomId") : std::string{}; }, {}});
        server.Start();
        client = std::make_unique<Client>(server.Endpoint());
    }
    // The joins go first so that their connections close while the server still runs. The pump
    // waits at most 2 s for that and its result is not checked, so a slow close does not fail a
    // test.
    void TearDown() override {
        joins.clear();
        PumpUntil([&] { return server.Metrics().connectionsLive == 0; }, std::chrono::seconds(2));
        server.Stop();
    }
    // Runs one client call and pumps until the join has completed and a first state has arrived,
    // so StateOf can be used on the result. It uses EXPECT because ASSERT only compiles in a
    // function returning void.
    Joining& Start(std::function<void(JoinCallback)> start) {
        // Each Joining is a separate heap object, so the reference returned here stays valid when
        // a later join makes the vector grow.
        auto& j = *joins.emplace_back(std::make_unique<Joining>());
        start(j.Callback());
        EXPECT_TRUE(j.Wait());
        EXPECT_TRUE(j.RoomOrNull()) << j.result->error.message;
        EXPECT_TRUE(PumpUntil([&] { return j.events && !j.events->states.empty(); }));
        return j;
    }
    static SyncRootFactory Factory() {
        return [] { return std::make_unique<GameState>(); };
    }
    // Dereferences without a check, so the join must have succeeded and its state must have
    // arrived.
    static GameState& StateOf(Joining& j) { return *j.RoomOrNull()->StateAs<GameState>(); }

    RoomServer server;
    std::unique_ptr<Client> client;
    std::vector<std::unique_ptr<Joining>> joins;
};

TEST_F(GameStateTransportTest, BothPlayersMirrorTheGameState) {
    auto& host = Start([&](JoinCallback cb) {
        client->Create("game", {{"roomId", "ABC123"}, {"character", "OldDog"}}, Factory(), cb);
    });
    auto& guest = Start([&](JoinCallback cb) { client->JoinById("ABC123", {{"character", "Ally"}}, Factory(), cb); });
    // The host joined before the guest existed, so the guest's entry has to reach it in a later
    // update.
    ASSERT_TRUE(PumpUntil([&] { return StateOf(host).players().Count() == 2; }));

    for (auto* j : {&host, &guest}) {
        auto& players = StateOf(*j).players();
        ASSERT_EQ(players.Count(), 2u);
        EXPECT_EQ(players.Find(host.RoomOrNull()->SessionId())->character(), "OldDog");
        EXPECT_EQ(players.Find(guest.RoomOrNull()->SessionId())->character(), "Ally");
    }

    // Declared before the subscription because the handler holds a reference to it; unsubscribe()
    // at the end stops the calls before the vector goes away.
    std::vector<std::int8_t> seenByGuest;
    auto unsubscribe = StateOf(guest).level1().walkieTalkie().OnNumber1Change(
        [&](std::int8_t value, std::int8_t) { seenByGuest.push_back(value); }, false);
    // From 0 the number goes to 1, 2 and then -1. Several changes may reach the guest in one
    // patch, so only the last value seen is checked, not the whole series.
    for (const int change : {1, 1, -3}) {
        host.RoomOrNull()->Send("ChangeWalkieTalkieNumberCommand", Payload{}.Set("isNumber1", true).Set("change", change));
    }
    ASSERT_TRUE(PumpUntil([&] { return StateOf(guest).level1().walkieTalkie().number1() == -1; }));
    EXPECT_EQ(StateOf(host).level1().walkieTalkie().number1(), -1);
    ASSERT_FALSE(seenByGuest.empty());
    EXPECT_EQ(seenByGuest.back(), -1);
    unsubscribe();
}

TEST_F(GameStateTransportTest, AReconnectedPlayerFindsItsEntryInAFirstState) {
    auto& host = Start([&](JoinCallback cb) {
        client->Create("game", {{"roomId", "ABC123"}, {"character", "Ally"}}, Factory(), cb);
    });
    const auto session = host.RoomOrNull()->SessionId();
    host.RoomOrNull()->Send("ChangeWalkieTalkieNumberCommand", Payload{}.Set("isNumber1", false).Set("change", 4));
    // Once the client sees 4 the server has applied the change, so the state sent after the
    // reconnection has to contain it.
    ASSERT_TRUE(PumpUntil([&] { return StateOf(host).level1().walkieTalkie().number2() == 4; }));

    auto& again = *joins.emplace_back(std::make_unique<Joining>());
    const auto token = host.RoomOrNull()->ReconnectionToken();
    // Reconnecting while the old socket is open takes the seat over, as after a loss nobody noticed yet.
    client->Reconnect(token, Factory(), again.Callback());
    ASSERT_TRUE(again.Wait());
    ASSERT_TRUE(again.RoomOrNull()) << again.result->error.message;
    ASSERT_TRUE(PumpUntil([&] { return !again.events->states.empty(); }));
    EXPECT_TRUE(again.events->states.front());
    auto& state = StateOf(again);
    ASSERT_TRUE(state.players().Find(session));
    EXPECT_EQ(state.players().Find(session)->character(), "Ally");
    EXPECT_EQ(state.level1().walkieTalkie().number2(), 4);
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
