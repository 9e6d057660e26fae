// SPDX-License-Identifier: MIT
#include "tests/server/integration/harness.hpp"

#include "rooms/server/room_server.hpp"
#include "schema/game_state.hpp"
#include "schema/messages/game_messages.hpp"
#include "server/core/close_codes.hpp"
#include "server/game/expected_rooms.hpp"
#include "server/game/game_room.hpp"
#include "server/protocol/tables.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Brindlecove::Server::Testing {
namespace {

namespace M = Schema::Messages;

// A rules module that changes the state and then fails, as a bug halfway
// through a handler would; the location message works as usual.
Rules::GameHandlers FaultyHandlers()
{
    Rules::GameHandlers h;
    h.On<M::PlayerKnocked>([](Rules::Context& c, const M::PlayerKnocked&) {
        // The change comes before the throw, so there is a half-done state that could leak to the
        // clients.
        c.state.gameWorld().playerKnock().SetKnockA(1);
        throw std::runtime_error("halfway");
    });
    h.On<M::ChangePlayerLocation>([](Rules::Context& c, const M::ChangePlayerLocation&) {
        // Writes a fixed 3 whatever the message says, a value the test can wait for.
        c.state.gameWorld().playerLocation().SetLocation1(3);
    });
    return h;
}

// The game room type on a room server of its own, with the test's handlers.
class RoomFaultTest : public testing::Test {
protected:
    RoomFaultTest()
    {
        Rooms::RoomTypeDefinition game;
        game.name = "game";
        game.factory = [this] { return std::make_unique<GameRoom>(services); };
        game.roomId = [](const Rooms::Options& options) { return options.at("roomId"); };
        // Picks the candidate whose id is the one asked for, so both players land in the same
        // room; with no such room the result is an empty string.
        game.matcher = [](std::span<const Rooms::RoomSummary> candidates, const Rooms::Options& options) {
            for (const auto& room : candidates) {
                if (room.roomId == options.at("roomId")) return room.roomId;
            }
            return std::string();
        };
        // The type is defined before the server starts, so no client can ask for a game the server
        // does not know yet.
        server.Define(std::move(game));
        server.Start();
    }
    // Runs before the members are destroyed, so the server has stopped while the services its
    // rooms use still exist.
    ~RoomFaultTest() override { server.Stop(); }

    // Ally creates the room and OldDog joins it by id, both as FAULT1. A refusal is reported here
    // and gives null, which the caller has to check.
    std::unique_ptr<Joined> Open(Rooms::Client& client, const std::string& character, bool create)
    {
        auto r = Await([&](Rooms::JoinCallback done) {
            if (create) {
                client.Create("game", GameOptions("FAULT1", character), GameTree(), std::move(done));
            } else {
                client.JoinById("FAULT1", GameOptions("FAULT1", character), GameTree(), std::move(done));
            }
        });
        EXPECT_TRUE(r) << r.error.code << " " << r.error.message;
        return r ? std::make_unique<Joined>(r.room) : nullptr;
    }

    // The members down to handlers come before services, which is built from them and points to
    // the handlers, so their order matters.
    std::shared_ptr<Logger> log = QuietLog();
    ServerMetrics metrics;
    LiveRooms rooms;
    ExpectedRooms expected{std::chrono::minutes(1)};
    const Rules::PuzzleData& data = Rules::DefaultPuzzleData();
    Rules::GameHandlers handlers = FaultyHandlers();
    // Any room id, the default seat window, step rate and refusal limit.
    GameServices services{*log, metrics, rooms, expected, data, GameMessageTable(data, false), true, 120, 50, {},
                          &handlers};
    // Last, so it is destroyed first, ahead of the services its room factory hands to each room.
    Rooms::RoomServer server{Rooms::ServerSettings{}};
};

TEST_F(RoomFaultTest, AHandlerThatThrowsClosesItsRoomBeforeTheHalfChangeIsSeen)
{
    Rooms::Client allyClient{server.Endpoint()}, oldDogClient{server.Endpoint()};
    auto ally = Open(allyClient, "Ally", true);
    auto oldDog = Open(oldDogClient, "OldDog", false);
    ASSERT_TRUE(ally && oldDog);
    // OldDog must hold a state with both players before anything is sent, so that later values in
    // it come from changes the room sent out.
    ASSERT_TRUE(PumpUntil([&] { return oldDog->room->HasState() && oldDog->Game().players().Count() == 2; }));

    ally->room->Send("ChangePlayerLocationCommand",
                     Rooms::Payload().Set("value", "CatMouse").Set("isPlayer1", Rooms::PayloadValue{true}));
    // Shows that a handler's change normally reaches OldDog. Without it, the knockA check at the
    // end could pass just because no changes arrive at all.
    ASSERT_TRUE(PumpUntil([&] { return oldDog->Game().gameWorld().playerLocation().location1() == 3; }));

    ally->room->Send("PlayerKnockedCommand");
    // Both are awaited: the fault closes the room for OldDog too, though only Ally sent the
    // failing message.
    ASSERT_TRUE(PumpUntil([&] { return ally->leftCode && oldDog->leftCode; }));
    EXPECT_EQ(*ally->leftCode, Code(CloseCode::RoomFault));
    EXPECT_EQ(*oldDog->leftCode, Code(CloseCode::RoomFault));
    // The handler had set knockA to 1 before it threw, so a 0 in OldDog's last state means the
    // change was held back.
    EXPECT_EQ(oldDog->Game().gameWorld().playerKnock().knockA(), 0) << "the half-applied knock never went out";
    // Polled, because the clients can see their close codes before the room is taken off the
    // count.
    EXPECT_TRUE(PumpUntil([&] { return metrics.gameRooms.load() == 0; })) << "the room is gone";
}

} // namespace
} // namespace Brindlecove::Server::Testing
