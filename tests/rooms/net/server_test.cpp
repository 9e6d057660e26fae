// SPDX-License-Identifier: MIT
#include "tests/rooms/net/server_fixture.hpp"

#include "rooms/protocol/close_codes.hpp"
#include "rooms/protocol/frames.hpp"
#include "tests/rooms/net/raw_ws.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

namespace Brindlecove::Rooms::Testing {
namespace {

using RoomServerTest = ServerFixture;

// Runs a real room server on loopback and checks what clients see of it: shared state, join
// errors, reconnection, close codes, malformed input and rate limits. Tests start the server
// through the fixture, join with the library's client, and use PumpUntil to wait for events that
// arrive asynchronously. Room data belongs to the server's I/O thread, so while the server runs it
// is read or changed through OnServer. RawWebSocket stands in where a test needs bytes or a
// silence that the real client would not produce.
TEST_F(RoomServerTest, TwoClientsSeeTheSameState) {
    StartServer();
    auto [a, b] = Pair();
    auto roomA = a->RoomOrNull();
    auto roomB = b->RoomOrNull();
    EXPECT_EQ(roomA->RoomId(), roomB->RoomId());
    EXPECT_NE(roomA->SessionId(), roomB->SessionId());

    // The two additions may reach the room in either order, but the sum is 7 both ways, so the
    // wait does not depend on which client is first.
    roomA->Send("Add", Payload{}.Set("key", "x").Set("by", 5));
    roomB->Send("Add", Payload{}.Set("key", "x").Set("by", 2));
    ASSERT_TRUE(PumpUntil([&] { return StateOf(*a).Get("x") == 7 && StateOf(*b).Get("x") == 7; }));

    // Comparing whole maps also catches a key that only one side holds, which the check on "x"
    // alone would miss.
    const auto onServer = OnServer([&] { return shared.live.at(0)->state.Values(); });
    EXPECT_EQ(StateOf(*a).Values(), onServer);
    EXPECT_EQ(StateOf(*b).Values(), onServer);
    EXPECT_EQ(onServer.at("p:" + roomA->SessionId()), 1);
    EXPECT_EQ(onServer.at("p:" + roomB->SessionId()), 1);
    EXPECT_EQ(a->events->states.front(), true);
    // Each entry tells whether that state was the client's first, so true must appear once, at the
    // front, and the patches after it must record false.
    EXPECT_EQ(std::count(a->events->states.begin(), a->events->states.end(), true), 1);
}

TEST_F(RoomServerTest, IdsAreRandomTokensArePrivate) {
    StartServer();
    auto [a, b] = Pair();
    for (auto* j : {a, b}) {
        const auto room = j->RoomOrNull();
        EXPECT_EQ(room->SessionId().size(), 22u); // 128 bits in base64url
        // Session ids appear in the shared state as "p:" keys that both clients can read, so a
        // token containing one would give part of itself away.
        EXPECT_EQ(room->ReconnectionToken().find(room->SessionId()), std::string::npos);
        EXPECT_TRUE(room->ReconnectionToken().starts_with(room->RoomId() + ":"));
    }
    EXPECT_NE(a->RoomOrNull()->ReconnectionToken(), b->RoomOrNull()->ReconnectionToken());
}

TEST_F(RoomServerTest, CreateUsesTheChosenIdAndRefusesATakenOne) {
    StartServer();
    auto& first = Create({{"roomId", "ABC123"}});
    ASSERT_TRUE(first.RoomOrNull());
    EXPECT_EQ(first.RoomOrNull()->RoomId(), "ABC123");
    // The first room is still live here, since its Joining stays in joins; that is what makes the
    // id taken.
    EXPECT_EQ(Create({{"roomId", "ABC123"}}).ErrorCode(), ErrorCode::RoomIdTaken);
    EXPECT_EQ(Create({{"roomId", "no spaces"}}).ErrorCode(), ErrorCode::InvalidRoomId);
    // Spelled out by hand because the Create helper asks for type "test" each time.
    auto& typo = *joins.emplace_back(std::make_unique<Joining>());
    client->Create("no-such-type", {}, TestStateFactory(), typo.Callback());
    ASSERT_TRUE(typo.Wait());
    EXPECT_EQ(typo.ErrorCode(), ErrorCode::UnknownRoomType);
}

TEST_F(RoomServerTest, MissingRoomsFailWith4212) {
    StartServer();
    // Five different ways to miss a room must give the same code. The fourth token has the usual
    // form of room id, colon and secret, while the last has no colon and so names no room.
    const std::vector<std::pair<std::string, std::function<void(JoinCallback)>>> cases = {
        {"join by unknown id", [&](JoinCallback cb) { client->JoinById("NOPE42", {}, TestStateFactory(), cb); }},
        {"join by a name no type has", [&](JoinCallback cb) { client->Join("NOPE42", {}, TestStateFactory(), cb); }},
        {"join by type name, no room to match", [&](JoinCallback cb) { client->Join("test", {}, TestStateFactory(), cb); }},
        {"reconnect to a room that is gone", [&](JoinCallback cb) { client->Reconnect("NOPE42:AAAAAAAAAAAAAAAAAAAAAA", TestStateFactory(), cb); }},
        {"reconnect with a token without room", [&](JoinCallback cb) { client->Reconnect("garbage", TestStateFactory(), cb); }},
    };
    for (const auto& [what, start] : cases) {
        SCOPED_TRACE(what);
        Joining j;
        start(j.Callback());
        ASSERT_TRUE(j.Wait());
        EXPECT_EQ(j.ErrorCode(), ErrorCode::RoomNotFound) << j.result->error.message;
    }
}

TEST_F(RoomServerTest, JoinByNameFindsARoomThroughTheMatcher) {
    StartServer();
    // This room holds one client, and the fixture's matcher takes the first room with fewer than
    // two, so the join by name below has exactly one room to find.
    auto& a = Create();
    Joining j;
    client->Join("test", {}, TestStateFactory(), j.Callback());
    ASSERT_TRUE(j.Wait());
    ASSERT_TRUE(j.RoomOrNull());
    EXPECT_EQ(j.RoomOrNull()->RoomId(), a.RoomOrNull()->RoomId());
}

TEST_F(RoomServerTest, RefusedJoinCarriesTheRoomsCodeAndMessage) {
    StartServer();
    auto& a = Create();
    // JoinById expects only that the attempt finishes, not that it succeeds, so a refused join
    // passes through the helper and is judged here.
    auto& b = JoinById(a.RoomOrNull()->RoomId(), {{"refuse", "full house"}});
    ASSERT_FALSE(b.RoomOrNull());
    EXPECT_EQ(b.result->error.code, ErrorCode::JoinRefused);
    EXPECT_EQ(b.result->error.message, "full house");
}

TEST_F(RoomServerTest, ReconnectionRestoresTheSessionWithAFirstState) {
    StartServer();
    // Set before anyone drops, so the room holds the seat when DropMe cuts the connection.
    OnServer([&] { shared.reconnectSeconds = 30; });
    auto [a, b] = Pair();
    // Both are copied while the first connection is up, to compare with what the second one gets.
    const auto session = a->RoomOrNull()->SessionId();
    const auto token = a->RoomOrNull()->ReconnectionToken();

    a->RoomOrNull()->Send("DropMe");
    ASSERT_TRUE(PumpUntil([&] { return !a->events->leaves.empty(); }));
    EXPECT_EQ(a->events->leaves, std::vector<int>{CloseCode::Abnormal});
    EXPECT_FALSE(a->RoomOrNull()->IsOpen());

    // The room goes on while the seat is held.
    b->RoomOrNull()->Send("Add", Payload{}.Set("key", "y").Set("by", 3));
    ASSERT_TRUE(PumpUntil([&] { return StateOf(*b).Get("y") == 3; }));

    auto& again = Reconnect(token);
    ASSERT_TRUE(again.RoomOrNull()) << again.result->error.message;
    EXPECT_EQ(again.RoomOrNull()->SessionId(), session);
    EXPECT_NE(again.RoomOrNull()->ReconnectionToken(), token);
    ASSERT_TRUE(PumpUntil([&] { return !again.events->states.empty(); }));
    EXPECT_TRUE(again.events->states.front());
    // "y" was added while this client was away, so 3 shows that the first state after a
    // reconnection is current and not the one it had when it dropped.
    EXPECT_EQ(StateOf(again).Get("y"), 3);
    // Still 1: coming back did not count the player a second time.
    EXPECT_EQ(StateOf(again).Get("p:" + session), 1);
    EXPECT_EQ(OnServer([&] { return shared.reconnects; }), std::vector<std::string>{session + ":1"});

    // Every connection gets its own token: the old one is spent.
    EXPECT_EQ(Reconnect(token).ErrorCode(), ErrorCode::RoomNotFound);
}

TEST_F(RoomServerTest, AReconnectingSocketReplacesAStaleOpenOne) {
    StartServer();
    auto& a = Create();
    ASSERT_TRUE(PumpUntil([&] { return !a.events->states.empty(); }));
    // The old socket is still open at this point; no drop comes first, unlike in the test above.
    auto& again = Reconnect(a.RoomOrNull()->ReconnectionToken());
    ASSERT_TRUE(again.RoomOrNull());
    EXPECT_EQ(again.RoomOrNull()->SessionId(), a.RoomOrNull()->SessionId());
    ASSERT_TRUE(PumpUntil([&] { return !a.events->leaves.empty(); }));
    EXPECT_EQ(a.events->leaves.front(), ErrorCode::SessionReplaced);
    // The seat never left: no OnLeave, and the new socket works.
    EXPECT_TRUE(OnServer([&] { return shared.leaves; }).empty());
    again.RoomOrNull()->Send("Echo", Payload{}.Set("v", 1));
    ASSERT_TRUE(PumpUntil([&] { return !again.events->messages.empty(); }));
}

TEST_F(RoomServerTest, CloseCodesReachTheClientAsSent) {
    StartServer();
    // The diagnostics observer sees each close as the room's leave event
    // does, with the reason the event has no room for.
    struct Seen { std::string roomType, roomId, reason; int code; bool byUs, joined; };
    // The observer copies the report's texts into strings, so the records can be read after the
    // callback has returned.
    std::vector<Seen> seen;
    SetCloseObserver([&](const CloseReport& r) {
        seen.push_back({std::string(r.roomType), std::string(r.roomId), std::string(r.reason), r.code, r.closedByUs, r.joined});
    });
    // A null message means the client leaves by itself. A null reason means that the text is not
    // checked, as for a dropped socket, where no close frame brought one.
    struct Case { const char* what; const char* message; int code; int expected; const char* reason; bool byUs; };
    const Case cases[] = {
        {"room closes with 4000", "Kick", 4000, 4000, "kicked", false},
        {"room closes with its own code", "Kick", 4321, 4321, "kicked", false},
        {"socket dropped without a close frame", "DropMe", 0, CloseCode::Abnormal, nullptr, false},
        {"the client leaves", nullptr, 0, CloseCode::Normal, "left", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        auto& a = Create();
        const std::string roomId = a.RoomOrNull()->RoomId();
        if (c.message)
            a.RoomOrNull()->Send(c.message, Payload{}.Set("code", c.code));
        else
            a.RoomOrNull()->Leave(true);
        ASSERT_TRUE(PumpUntil([&] { return !a.events->leaves.empty(); }));
        EXPECT_EQ(a.events->leaves, std::vector<int>{c.expected});
        // Cleared at the top of each round, so one entry means that this close was reported
        // exactly once. Nothing is pumped in between, so the report must be there once the leave
        // event is.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].code, c.expected);
        EXPECT_EQ(seen[0].roomId, roomId);
        EXPECT_FALSE(seen[0].roomType.empty());
        if (c.reason) {
            EXPECT_EQ(seen[0].reason, c.reason);
        }
        EXPECT_EQ(seen[0].byUs, c.byUs);
        EXPECT_TRUE(seen[0].joined);
    }
    SetCloseObserver({});
}

TEST_F(RoomServerTest, LeaveClosesNormallyAndDisposesTheEmptyRoom) {
    StartServer();
    // A dropped seat would now be held for 30 seconds, so the disposal awaited below shows that a
    // deliberate leave gives the seat up instead of holding it.
    OnServer([&] { shared.reconnectSeconds = 30; });
    auto& a = Create();
    const auto session = a.RoomOrNull()->SessionId();
    a.RoomOrNull()->Leave(true);
    // Checked before any pumping: the room counts as closed as soon as Leave returns, not when the
    // server answers.
    EXPECT_FALSE(a.RoomOrNull()->IsOpen());
    a.RoomOrNull()->Send("Echo"); // dropped without an error
    ASSERT_TRUE(PumpUntil([&] { return !a.events->leaves.empty(); }));
    EXPECT_EQ(a.events->leaves, std::vector<int>{CloseCode::Normal});
    ASSERT_TRUE(PumpUntil([&] { return OnServer([&] { return shared.disposed; }) == 1; }));
    EXPECT_EQ(OnServer([&] { return shared.leaves; }), std::vector<std::string>{session + ":1"});
}

TEST_F(RoomServerTest, ServerStopReachesClientsAsAStopNotATransportLoss) {
    StartServer();
    auto& a = Create();
    RawWebSocket waiting(server->Port()); // handshake done, no join request yet
    ASSERT_TRUE(waiting.IsOpen());
    // The raw socket is not read until Stop has returned and it sends no close of its own, so Stop
    // has to finish without an answer from it. TearDown calls Stop again, so a second call must be
    // harmless.
    server->Stop();
    ASSERT_TRUE(PumpUntil([&] { return !a.events->leaves.empty(); }));
    EXPECT_EQ(a.events->leaves, std::vector<int>{CloseCode::ServerStopping});
    EXPECT_FALSE(IsTransportCloseCode(a.events->leaves[0]));
    EXPECT_EQ(waiting.ReadUntilClose().CloseCode(), CloseCode::ServerStopping);
}

TEST_F(RoomServerTest, MalformedFramesCloseOnlyTheOffendingConnection) {
    StartServer();
    auto [a, b] = Pair();
    const auto roomId = a->RoomOrNull()->RoomId();
    // Joining by id puts the raw sockets into the room of a and b. The matcher's limit of two
    // clients is not consulted on this path.
    const auto joinFrame = EncodeClientFrame(JoinByIdFrame{roomId, {}});
    auto message = EncodeClientFrame(MessageFrame{"Add", Payload{}});
    // One byte short, so the decoder runs out of input inside the frame.
    Bytes truncated(message.begin(), message.end() - 1);
    struct Case { const char* what; bool joinFirst; Bytes bytes; int expected; };
    // Most cases are MessagePack written by hand: 0x91 opens an array of one, so 0x91 0x63 is a
    // frame of kind 99 and nothing else. 0xc1 is a byte the format never uses. In the fourth case
    // the payload maps "k" to an empty array (0x90), which is no payload value. The expected code
    // separates bytes that cannot be understood from frames sent in the wrong direction or at the
    // wrong time.
    const std::vector<Case> cases = {
        {"not MessagePack", true, Bytes{0xc1, 0xff, 0x00}, ErrorCode::MalformedFrame},
        {"unknown kind", true, Bytes{0x91, 0x63}, ErrorCode::MalformedFrame},
        {"truncated message", true, truncated, ErrorCode::MalformedFrame},
        {"payload member of another type", true, Bytes{0x93, 0x06, 0xa1, 'X', 0x81, 0xa1, 'k', 0x90}, ErrorCode::MalformedFrame},
        {"above the frame bound", true, Bytes(5000, 0x90), CloseCode::TooBig},
        {"a message before any join", false, message, ErrorCode::ProtocolViolation},
        {"a second join", true, joinFrame, ErrorCode::ProtocolViolation},
        {"an Error frame from a client", true, EncodeServerFrame(ErrorFrame{4000, "x"}), ErrorCode::ProtocolViolation},
        {"a Joined frame before any join", false, EncodeServerFrame(JoinedFrame{"a", "b", "c", "d"}), ErrorCode::ProtocolViolation},
        {"a server kind that does not even decode", true, Bytes{0x91, 0x16}, ErrorCode::ProtocolViolation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawWebSocket raw(server->Port());
        ASSERT_TRUE(raw.IsOpen());
        if (c.joinFirst) {
            raw.Send(joinFrame);
            // The reply to the join must come before any state, since the very next frame is taken
            // to be Joined.
            const auto joined = raw.Read();
            ASSERT_EQ(joined.opcode, 2);
            const auto decoded = DecodeServerFrame(joined.payload);
            ASSERT_TRUE(decoded && std::holds_alternative<JoinedFrame>(*decoded));
        }
        raw.Send(c.bytes);
        // The room may already have sent state frames to a joined socket; these are skipped on the
        // way to the close.
        EXPECT_EQ(raw.ReadUntilClose().CloseCode(), c.expected);
    }
    // The two well-behaved clients never noticed.
    a->RoomOrNull()->Send("Add", Payload{}.Set("key", "after").Set("by", 1));
    ASSERT_TRUE(PumpUntil([&] { return StateOf(*b).Get("after") == 1; }));
    EXPECT_TRUE(a->events->leaves.empty());
    EXPECT_TRUE(b->events->leaves.empty());
    // The four MalformedFrame cases and the oversized one make 5; the other five cases end in
    // ProtocolViolation and must not be counted here.
    EXPECT_EQ(server->Metrics().framesMalformed, 5u); // one each; the wrong-way frames are violations
}

TEST_F(RoomServerTest, WebSocketViolationsCloseTheConnectionAndCountAsMalformed) {
    StartServer();
    const auto request = EncodeClientFrame(RequestFullStateFrame{}); // 91 07
    struct Case { const char* what; Bytes wire; int expected; };
    // In the first byte 0x80 marks a final frame, 0x40 is RSV1, and the low bits are the opcode:
    // 0xc2 is a final binary frame with RSV1 set. In the second byte 0x80 says masked and the rest
    // is the length, so 0x02 is two unmasked bytes. A byte 0x9n can only continue a UTF-8
    // character, never begin one, hence 1007 for text.
    const Case cases[] = {
        {"unmasked binary frame", Bytes{0x82, 0x02, request[0], request[1]}, 1002},
        {"RSV1 set without an extension", Bytes{0xc2, 0x82, 0, 0, 0, 0, request[0], request[1]}, 1002},
        {"text frame (never UTF-8: every frame opens with 0x9n)", Bytes{0x81, 0x82, 0, 0, 0, 0, request[0], request[1]}, 1007},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, so the check below asks for exactly one more.
        const auto before = server->Metrics().framesMalformed;
        {
            RawWebSocket raw(server->Port());
            ASSERT_TRUE(raw.IsOpen());
            raw.SendRaw(c.wire);
            EXPECT_EQ(raw.ReadUntilClose().CloseCode(), c.expected);
        } // gone without answering the close: the server need not wait out its close timeout
        EXPECT_TRUE(PumpUntil([&] { return server->Metrics().framesMalformed == before + 1; }));
    }
}

TEST_F(RoomServerTest, ASilentSocketIsClosedAfterTheJoinTimeout) {
    ServerSettings settings;
    // Far below the five seconds a raw read waits, so the server's close arrives before the read
    // gives up, which would yield -1.
    settings.joinTimeout = std::chrono::milliseconds(100);
    StartServer(settings);
    RawWebSocket raw(server->Port());
    ASSERT_TRUE(raw.IsOpen());
    EXPECT_EQ(raw.ReadUntilClose().CloseCode(), ErrorCode::JoinTimeout);
}

TEST_F(RoomServerTest, AMessageNeverOvertakesThePatchOfItsChange) {
    ServerSettings settings;
    settings.patchRate = 0.5; // the tick cannot help: ordering must come from the stream
    StartServer(settings);
    auto [a, b] = Pair();
    int violations = 0, seen = 0;
    // Declared after the counters that the handlers write to, so the subscriptions are destroyed
    // before them.
    std::vector<Subscription> subs;
    for (auto* j : {a, b}) {
        // j is captured by value because the loop variable moves on to the next client; the
        // counters are shared by reference.
        subs.push_back(j->RoomOrNull()->OnMessage([&, j](const std::string& name, const Payload& payload) {
            if (name != "Bumped") return;
            ++seen;
            // Runs at the moment the message is delivered. If it says n is 7 while this client's
            // state still has 6, the message came ahead of its patch. A key not there yet counts
            // as 0.
            if (StateOf(*j).Get("n").value_or(0) < payload.GetInt("n").value_or(0)) ++violations;
        }));
    }
    constexpr int bumps = 40;
    for (int i = 0; i < bumps; ++i) (i % 2 ? a : b)->RoomOrNull()->Send("Bump");
    // Both clients hear of each bump, so 40 bumps make 80 messages.
    ASSERT_TRUE(PumpUntil([&] { return seen == 2 * bumps; }));
    EXPECT_EQ(violations, 0);
    EXPECT_EQ(StateOf(*a).Get("n"), bumps);
}

TEST_F(RoomServerTest, AnUnknownReferenceEndsInAFullState) {
    StartServer();
    auto [a, b] = Pair();
    a->RoomOrNull()->Send("Add", Payload{}.Set("key", "n").Set("by", 1));
    ASSERT_TRUE(PumpUntil([&] { return StateOf(*a).Get("n") == 1 && StateOf(*b).Get("n") == 1; }));
    // Taken after both clients hold n = 1, so the full states sent for their joins are already in
    // the count.
    const auto fullsBefore = server->Metrics().fullStatesOut;

    StateOf(*a).Forget("n"); // the next update of "n" names something a's tree does not hold
    b->RoomOrNull()->Send("Add", Payload{}.Set("key", "n").Set("by", 1));
    ASSERT_TRUE(PumpUntil([&] { return StateOf(*a).Get("n") == 2; }));
    // One full state from joining and one from the resync. b, whose tree was intact, must stay at
    // one.
    EXPECT_EQ(StateOf(*a).fullsApplied, 2);
    EXPECT_EQ(a->events->states.back(), false); // a resync is not a first state
    EXPECT_EQ(server->Metrics().fullStatesOut, fullsBefore + 1);
    EXPECT_EQ(StateOf(*b).fullsApplied, 1);
}

TEST_F(RoomServerTest, AJoinerGetsWhatChangedWhileNobodyWasConnected) {
    StartServer();
    OnServer([&] { shared.reconnectSeconds = 30; });
    auto& a = Create();
    const auto roomId = a.RoomOrNull()->RoomId();
    // The held seat keeps the room alive with no connection at all; without it the room would be
    // gone and live.at(0) would throw.
    a.RoomOrNull()->Send("DropMe");
    ASSERT_TRUE(PumpUntil([&] { return !a.events->leaves.empty(); }));
    // Changed directly on the server while no client is there to receive a patch, so only the
    // joiner's full state can bring it.
    OnServer([&] { shared.live.at(0)->state.Set("q", 9); });
    auto& b = JoinById(roomId);
    ASSERT_TRUE(PumpUntil([&] { return !b.events->states.empty(); }));
    EXPECT_EQ(StateOf(b).Get("q"), 9);
    // Then patches carry on from there without a resync.
    b.RoomOrNull()->Send("PatchNow");
    ASSERT_TRUE(PumpUntil([&] { return StateOf(b).Get("n") == 1; }));
    // Still the one from joining: the patch for "n" fitted onto that state.
    EXPECT_EQ(StateOf(b).fullsApplied, 1);
}

TEST_F(RoomServerTest, AFloodIsThrottledThenDisconnected) {
    ServerSettings settings;
    settings.messagesPerSecond = 5;
    settings.messageBurst = 5;
    StartServer(settings);
    auto [a, b] = Pair();
    // 300 messages at once against a burst of 5 and a refill of 5 a second: nearly all are over
    // the limit.
    for (int i = 0; i < 300; ++i) a->RoomOrNull()->Send("Add", Payload{}.Set("key", "flood").Set("by", 1));
    ASSERT_TRUE(PumpUntil([&] { return !a->events->leaves.empty(); }));
    EXPECT_EQ(a->events->leaves.front(), ErrorCode::RateLimited);
    // The client is told of the limit by an error before the connection goes, and both carry the
    // same code.
    ASSERT_FALSE(a->events->errors.empty());
    EXPECT_EQ(a->events->errors.front().first, ErrorCode::RateLimited);
    const auto metrics = server->Metrics();
    EXPECT_GT(metrics.messagesRefused, 0u);
    EXPECT_LT(OnServer([&] { return shared.live.at(0)->state.Get("flood").value_or(0); }), 300);
    // The neighbour is untouched.
    b->RoomOrNull()->Send("Echo", Payload{}.Set("v", 2));
    ASSERT_TRUE(PumpUntil([&] { return !b->events->messages.empty(); }));
    EXPECT_EQ(b->events->messages.back().second.GetInt("v"), 2);
    EXPECT_TRUE(b->events->leaves.empty());
}

TEST_F(RoomServerTest, ReconnectingAfterAFloodCloseBuysNoNewMessages) {
    // The default limit: 60 a second, 120 deep.
    StartServer();
    OnServer([&] { shared.reconnectSeconds = 60; });
    auto& first = Create();
    std::string token = first.RoomOrNull()->ReconnectionToken();
    first.RoomOrNull()->Leave(false); // a drop: the seat is kept
    ASSERT_TRUE(PumpUntil([&] { return !first.events->leaves.empty(); }));

    // Only the difference from here on counts, so what was accepted earlier does not enter the
    // bound.
    const auto before = server->Metrics().messagesIn;
    const auto start = std::chrono::steady_clock::now();
    int reconnections = 0, refusedTooSoon = 0, seatFreed = 0;
    // Back-offs of 1 s and 2 s, then the third flood frees the seat: about 3 s.
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(8) && !seatFreed) {
        auto& j = Reconnect(token);
        auto room = j.RoomOrNull();
        if (!room) {
            // A freed seat is reported as RoomNotFound and ends the loop. RateLimited means the
            // back-off still runs; the token is unchanged, so the next round tries it again.
            if (j.ErrorCode() == ErrorCode::RoomNotFound) ++seatFreed;
            else if (j.ErrorCode() == ErrorCode::RateLimited) ++refusedTooSoon;
            else ADD_FAILURE() << "reconnection failed with " << j.ErrorCode();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        ++reconnections;
        // Each connection spends the token it came with, so the next attempt needs the one just
        // issued.
        token = room->ReconnectionToken();
        // 400 sends against a bucket 120 deep that refills by 60 a second, so one connection alone
        // is enough to go over.
        for (int i = 0; i < 400 && room->IsOpen(); ++i) room->Send("Add");
        ASSERT_TRUE(PumpUntil([&] { return !j.events->leaves.empty(); }));
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // For a run of 3 s the bound is 120 + 60 * 3 = 300. With a fresh bucket for each socket, three
    // reconnections could get 3 * 120 = 360 through, and the last check would fail.
    const auto accepted = server->Metrics().messagesIn - before;
    std::printf("flood-and-reconnect: %d reconnections, %d refused as too soon, seat freed: %d; %llu messages "
                "accepted in %.2f s (%.0f a second; the limit allows %.0f)\n",
                reconnections, refusedTooSoon, seatFreed, static_cast<unsigned long long>(accepted), seconds,
                accepted / seconds, 120 + 60 * seconds);
    // Without a single reconnection the bound on accepted messages would hold trivially.
    EXPECT_GT(reconnections, 0);
    EXPECT_GT(refusedTooSoon, 0) << "a client closed for flooding is not let back in at once";
    EXPECT_EQ(seatFreed, 1) << "one that goes on loses its seat";
    // One bucket for the seat, however many sockets: at most its depth plus the refill.
    EXPECT_LE(static_cast<double>(accepted), 120 + 60 * seconds);
}

TEST_F(RoomServerTest, PayloadsTravelIntact) {
    StartServer();
    auto& a = Create();
    // Values that a careless encoding would change: an integer beyond 32 bits, a fraction that
    // differs between float and double, a bool that could turn into a number, text outside ASCII,
    // and an empty string that must arrive as a present member.
    const auto payload = Payload{}.Set("i", -123456789012LL).Set("f", 0.1).Set("b", true).Set("t", "héllo").Set("e", "");
    a.RoomOrNull()->Send("Echo", payload);
    ASSERT_TRUE(PumpUntil([&] { return !a.events->messages.empty(); }));
    EXPECT_EQ(a.events->messages.front().first, "Echo");
    EXPECT_EQ(a.events->messages.front().second, payload);
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
