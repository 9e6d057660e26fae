// SPDX-License-Identifier: MIT
// The room host on a manual clock with fake connections: reconnection
// windows, disposal, patch ticks and rate limits without waiting.
#include "rooms/protocol/close_codes.hpp"
#include "rooms/protocol/frames.hpp"
#include "rooms/server/room_host.hpp"
#include "tests/rooms/net/test_room.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace Brindlecove::Rooms::Testing {
namespace {

using namespace std::chrono_literals;

// A scheduler whose time moves only in Advance. Timers run on the test's own thread, inside that
// call, so each test decides exactly what has happened before its next check.
class ManualScheduler final : public Detail::Scheduler {
public:
    // Never runs `fn` itself, even with a zero delay: such a timer is due now but waits for the
    // next Advance, for which Advance(0s) is enough. Ids count up from 1 and are not reused.
    TimerId After(std::chrono::nanoseconds delay, std::function<void()> fn) override {
        const auto id = ++_nextId;
        _timers.emplace(id, Timer{_now + delay, std::move(fn)});
        return id;
    }
    // Erasing an unknown id does nothing, so a timer may be cancelled after it ran, or from inside
    // its own callback.
    void Cancel(TimerId id) noexcept override { _timers.erase(id); }
    [[nodiscard]] std::chrono::steady_clock::time_point Now() const noexcept override { return _now; }

    // Moves the clock, running every timer that falls due, in time order.
    void Advance(std::chrono::nanoseconds by) {
        const auto end = _now + by;
        // Searches all timers again on every pass, because a callback may add or cancel some. One
        // added during the call still runs in it if it falls due by `end`.
        for (;;) {
            auto next = _timers.end();
            for (auto it = _timers.begin(); it != _timers.end(); ++it) {
                // The strict comparison keeps the first of several timers with the same due time.
                // The map is ordered by id, so these run in the order they were set.
                if (it->second.due <= end && (next == _timers.end() || it->second.due < next->second.due)) next = it;
            }
            if (next == _timers.end()) break;
            // The callback sees its own due time as Now, so a timer that sets itself again counts
            // from there and not from `end`. The max stops the clock from going back for a timer
            // set with a negative delay.
            _now = std::max(_now, next->second.due);
            // The function is moved out and its entry erased before the call, so the callback can
            // change the map freely, and a timer runs at most once.
            auto fn = std::move(next->second.fn);
            _timers.erase(next);
            fn();
        }
        // Covers the stretch after the last due timer: with one timer at 300 ms, advancing by 350
        // ms still ends at 350 ms.
        _now = end;
    }

private:
    struct Timer { std::chrono::steady_clock::time_point due; std::function<void()> fn; };
    std::map<TimerId, Timer> _timers;
    std::chrono::steady_clock::time_point _now{};
    TimerId _nextId = 0;
};

// Stands in for a socket and records what the host does with it. It never reports back by itself:
// after a Close or a Drop the host hears of the lost connection only when the test calls Lose.
class FakeConnection final : public Detail::ServerConnection {
public:
    void SendFrame(std::shared_ptr<const Bytes> frame) override { frames.push_back(*frame); }
    // Keeps the first code only, so a second close cannot hide the reason for the first.
    void Close(int code, std::string_view) override { if (!closedWith) closedWith = code; }
    void Drop() override { dropped = true; }
    [[nodiscard]] std::size_t QueuedBytes() const noexcept override { return queued; }

    // Decodes every frame sent so far, from the beginning, on each call. The result of each decode
    // is dereferenced unchecked, so this relies on the host sending only well-formed frames.
    [[nodiscard]] std::vector<ServerFrame> Decoded() const {
        std::vector<ServerFrame> out;
        for (const auto& f : frames) out.push_back(*DecodeServerFrame(f));
        return out;
    }
    template <class T>
    [[nodiscard]] int Count() const {
        int n = 0;
        for (const auto& f : Decoded()) n += std::holds_alternative<T>(f);
        return n;
    }
    // Finds the first Joined frame. The tests open a new connection for each reconnection, so an
    // old connection keeps showing the token it was given, even after a newer one was issued.
    [[nodiscard]] std::optional<JoinedFrame> Joined() const {
        for (const auto& f : Decoded()) {
            if (auto* j = std::get_if<JoinedFrame>(&f)) return *j;
        }
        return std::nullopt;
    }
    // Later errors replace earlier ones; empty means that no error frame was sent.
    [[nodiscard]] std::optional<int> LastError() const {
        std::optional<int> code;
        for (const auto& f : Decoded()) {
            if (auto* e = std::get_if<ErrorFrame>(&f)) code = e->code;
        }
        return code;
    }

    std::vector<Bytes> frames;
    std::optional<int> closedWith;
    bool dropped = false;
    // Set by a test to pretend that this many bytes are still waiting to be written.
    std::size_t queued = 0;
};

// Keeps every image in memory, as the server's store would on disk: its
// patches applied to the room's last state, so `latest` holds whole states.
class RecordingSink final : public RoomImageSink {
public:
    bool Save(RoomImage image) override {
        // Counted before anything can fail, so `saves` and `fulls` include images that are
        // refused.
        ++saves;
        fulls += image.full;
        // Refuses one image and then resets itself. The refused image's patches never reach the
        // tree, so the host must follow up with a whole state.
        if (refuseNext) {
            refuseNext = false;
            return false;
        }
        // The first image of a room creates an empty tree here. A full image sets the tree's state
        // first and the patches go on top, in the order given.
        auto& tree = trees[image.roomId];
        if (image.full && !tree.ApplyFull(image.state)) return false;
        for (const auto& patch : image.patches) {
            if (!tree.ApplyPatch(*patch)) return false;
        }
        // The stored image is rewritten as a full one without patches, so a test can hand it
        // straight to Restore or compare its state with a room's EncodeFull.
        image.state = tree.EncodeFull();
        image.full = true;
        image.patches.clear();
        // std::move is only a cast, so the key is still read from the intact image before the
        // assignment takes its contents.
        latest[image.roomId] = std::move(image);
        return true;
    }
    void Remove(const std::string& roomId) override {
        latest.erase(roomId);
        trees.erase(roomId);
        removed.push_back(roomId);
    }
    std::map<std::string, RoomImage> latest;
    std::map<std::string, TestState> trees;
    std::vector<std::string> removed;
    int saves = 0;
    int fulls = 0;
    bool refuseNext = false;
};

// Drives a RoomHost directly: Open, Send and Lose play the network, and Advance on `clock` plays
// time. Make must come first, after any settings the host reads when it is built. Calls into the
// host have finished when they return, so most tests check results on the next line.
class RoomHostTest : public ::testing::Test {
protected:
    void Make(ServerSettings settings = {}) {
        settings.images = sink; // a second host (a restart) finds the first one's images
        // A second Make replaces the host but keeps the clock, the sink and `shared`, which is how
        // a test plays a restart.
        host = std::make_unique<Detail::RoomHost>(settings, clock);
        host->Define({"test", [this] { return std::make_unique<TestRoom>(shared); }, {}, {}});
        // "kept" differs from "test" only in being persisted, so only its rooms hand images to the
        // sink.
        RoomTypeDefinition kept{"kept", [this] { return std::make_unique<TestRoom>(shared); }, {}, {}};
        kept.persisted = true;
        host->Define(std::move(kept));
        host->Start();
    }
    // Connections stay in the vector until the fixture ends, so frames and close codes can be read
    // after the host is done with them. The address is set before OnOpen, so the host knows it
    // from the start; failed joins are counted against it.
    FakeConnection& Open(std::string address = "192.0.2.1") {
        auto& c = *connections.emplace_back(std::make_unique<FakeConnection>());
        c.remoteAddress = std::move(address);
        host->OnOpen(c);
        return c;
    }
    // Goes through the real encoding, so the host decodes bytes just as it would from a socket.
    void Send(FakeConnection& c, const ClientFrame& frame) { host->OnFrame(c, EncodeClientFrame(frame)); }
    // Makes a "test" room, which leaves no images. Tests about images open a "kept" room
    // themselves.
    FakeConnection& CreateRoom() {
        auto& c = Open();
        Send(c, CreateFrame{"test", {}});
        EXPECT_TRUE(c.Joined());
        return c;
    }
    // Plays a connection lost without a leave message. It does not set closedWith, which holds
    // only codes the host sent.
    void Lose(FakeConnection& c) { host->OnClosed(c); }

    // This, the sink and the clock are declared before the host, so they outlive it as well.
    TestRoom::Shared shared;
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    ManualScheduler clock;
    std::vector<std::unique_ptr<FakeConnection>> connections;
    std::unique_ptr<Detail::RoomHost> host; // destroyed before the connections it points at
};

TEST_F(RoomHostTest, AHeldSeatComesBackInsideTheWindowAndIsGoneAfterIt) {
    shared.reconnectSeconds = 30;
    Make();
    auto& a = CreateRoom();
    const auto joined = *a.Joined();
    Lose(a);
    // One second short of the 30 s window, so the seat must still be held.
    clock.Advance(29s);
    auto& back = Open();
    Send(back, ReconnectFrame{joined.reconnectionToken});
    ASSERT_TRUE(back.Joined());
    EXPECT_EQ(back.Joined()->sessionId, joined.sessionId);
    // The entry is the session id with ":1" for a seat that came back; ":0" below marks a window
    // that ran out.
    EXPECT_EQ(shared.reconnects, std::vector<std::string>{joined.sessionId + ":1"});

    // Lost again: this time the window runs out.
    Lose(back);
    // A new window of 30 s starts at the second loss. Advancing by exactly 30 s is enough, because
    // the clock also runs timers due at its end time.
    clock.Advance(30s);
    EXPECT_EQ(shared.reconnects.back(), joined.sessionId + ":0");
    EXPECT_EQ(shared.disposed, 1);
    EXPECT_EQ(host->RoomCount(), 0u);
    auto& late = Open();
    // This is the newest token, so it fails because the room is gone and not because the token was
    // replaced.
    Send(late, ReconnectFrame{back.Joined()->reconnectionToken});
    EXPECT_EQ(late.LastError(), ErrorCode::RoomNotFound);
    EXPECT_EQ(late.closedWith, ErrorCode::RoomNotFound);
}

TEST_F(RoomHostTest, AConsentedLeaveReleasesTheSeatAtOnce) {
    shared.reconnectSeconds = 30;
    Make();
    auto& a = CreateRoom();
    Send(a, LeaveFrame{true});
    EXPECT_EQ(a.closedWith, CloseCode::Normal);
    // Runs whatever is already due without moving time, so the end of the 30 s window cannot be
    // what released the seat.
    clock.Advance(0s);
    EXPECT_EQ(shared.disposed, 1);
    // No window was opened for the seat, so none could be won or lost.
    EXPECT_TRUE(shared.reconnects.empty());
}

TEST_F(RoomHostTest, PatchesGoOutOnTheTickWithConsecutiveSequences) {
    ServerSettings settings;
    // 20 patches a second means a tick every 50 ms.
    settings.patchRate = 20;
    Make(settings);
    auto& a = CreateRoom();
    auto& b = Open();
    Send(b, JoinByIdFrame{a.Joined()->roomId, {}});
    ASSERT_TRUE(b.Joined());
    // Joining already sent b a state, so later counts are compared with this one.
    const int before = b.Count<StateFrame>();
    for (int i = 0; i < 3; ++i) Send(b, MessageFrame{"Add", Payload{}.Set("key", "x")});
    EXPECT_EQ(b.Count<StateFrame>(), before); // not before the tick
    // The three messages before the tick go out as a single patch.
    clock.Advance(50ms);
    EXPECT_EQ(b.Count<StateFrame>(), before + 1);
    std::vector<std::uint64_t> sequences;
    for (const auto& f : b.Decoded()) {
        if (auto* s = std::get_if<StateFrame>(&f)) sequences.push_back(s->sequence);
    }
    // Compares neighbours only, starting with the state b got on joining, so the first number
    // itself does not matter.
    for (std::size_t i = 1; i < sequences.size(); ++i) EXPECT_EQ(sequences[i], sequences[i - 1] + 1);
    clock.Advance(1s); // nothing changed: nothing sent
    EXPECT_EQ(b.Count<StateFrame>(), before + 1);
}

TEST_F(RoomHostTest, RoomsDisposedBetweenTickSlicesAreSkippedAndTheRestStillPatched) {
    ServerSettings settings;
    settings.patchRate = 20;
    Make(settings);
    // Well over one slice of rooms, each with a change waiting for the tick.
    constexpr int rooms = 300;
    std::vector<FakeConnection*> clients;
    for (int i = 0; i < rooms; ++i) clients.push_back(&CreateRoom());
    // Each message leaves a change waiting but sends nothing yet, so the counts taken next are
    // those from before the tick.
    for (auto* c : clients) Send(*c, MessageFrame{"Add", Payload{}.Set("key", "x")});
    std::vector<int> before;
    for (auto* c : clients) before.push_back(c->Count<StateFrame>());
    // Set after the tick's own timer, so it runs right after the tick's first
    // slice, with most rooms still waiting for their patch.
    const auto tickAt = 50ms;
    bool left = false;
    // Both timers fall due at 50 ms and the clock runs the one set first. Slices that the tick
    // puts off to the same moment get later ids, so they run after this callback.
    shared.live[0]->Every(tickAt, [&] {
        // The callback repeats, but the clients must leave only once. Index 0 is among them, so a
        // room also loses its only seat while its own timer is running.
        if (std::exchange(left, true)) return;
        for (int i = 0; i < rooms; i += 2) Send(*clients[static_cast<std::size_t>(i)], LeaveFrame{true});
    });
    clock.Advance(tickAt);
    EXPECT_EQ(host->RoomCount(), static_cast<std::size_t>(rooms / 2));
    // The odd rooms are those nobody left. Each must get exactly one patch, neither missed nor
    // sent twice because the list of rooms changed between slices.
    for (int i = 1; i < rooms; i += 2) {
        const auto index = static_cast<std::size_t>(i);
        EXPECT_EQ(clients[index]->Count<StateFrame>(), before[index] + 1) << "room " << i;
    }
    clock.Advance(tickAt); // the next tick walks only the rooms left
    for (int i = 1; i < rooms; i += 2) {
        const auto index = static_cast<std::size_t>(i);
        EXPECT_EQ(clients[index]->Count<StateFrame>(), before[index] + 1) << "room " << i;
    }
}

TEST_F(RoomHostTest, TheRateLimitRefusesThenRecoversThenClosesAFlood) {
    ServerSettings settings;
    // A bucket of 3 messages that refills by 2 each second.
    settings.messagesPerSecond = 2;
    settings.messageBurst = 3;
    Make(settings);
    auto& a = CreateRoom();
    const auto add = MessageFrame{"Add", Payload{}.Set("key", "n")};
    // Three messages empty the bucket and the fourth is refused with an error, while the
    // connection stays open.
    for (int i = 0; i < 4; ++i) Send(a, add);
    EXPECT_EQ(host->Metrics().messagesIn, 3u);
    EXPECT_EQ(host->Metrics().messagesRefused, 1u);
    EXPECT_EQ(a.LastError(), ErrorCode::RateLimited);
    EXPECT_FALSE(a.closedWith);

    clock.Advance(1s); // two tokens back
    Send(a, add);
    Send(a, add);
    EXPECT_EQ(host->Metrics().messagesIn, 5u);

    // Sends until the host closes the connection, with 10 as a bound, so the test does not depend
    // on the exact number of refusals allowed.
    for (int i = 0; i < 10 && !a.closedWith; ++i) Send(a, add);
    EXPECT_EQ(a.closedWith, ErrorCode::RateLimited);
    // Equals the 3 + 2 messages accepted: a refused one never reaches the room's state.
    EXPECT_EQ(shared.live.at(0)->state.Get("n"), 5);
}

TEST_F(RoomHostTest, AFloodClosedSeatKeepsItsBudgetBacksOffThenIsReleased) {
    ServerSettings settings;
    settings.messagesPerSecond = 2;
    settings.messageBurst = 3;
    Make(settings);
    shared.reconnectSeconds = 60;
    const auto add = MessageFrame{"Add", Payload{}.Set("key", "n")};
    auto* socket = &CreateRoom();
    std::string token = socket->Joined()->reconnectionToken;
    // Sends until the host closes the connection, then reports the loss, because the fake does not
    // do so and the seat would still count as connected.
    const auto flood = [&](FakeConnection& c) {
        for (int i = 0; i < 20 && !c.closedWith; ++i) Send(c, add);
        EXPECT_EQ(c.closedWith, ErrorCode::RateLimited);
        Lose(c);
    };
    // Each successful return brings a new token, which replaces the old one. A refused attempt
    // leaves `token` as it was, so the next attempt can use it again.
    const auto reconnect = [&]() -> FakeConnection& {
        auto& c = Open();
        Send(c, ReconnectFrame{token});
        if (auto joined = c.Joined()) token = joined->reconnectionToken;
        return c;
    };

    flood(*socket);
    EXPECT_EQ(host->Metrics().messagesIn, 3u);
    EXPECT_EQ(reconnect().closedWith, ErrorCode::RateLimited) << "back at once";
    // One second is enough after the first flood and puts 2 messages back in the bucket: 3 + 2 = 5
    // below.
    clock.Advance(1s);
    socket = &reconnect();
    ASSERT_TRUE(socket->Joined());
    flood(*socket);
    EXPECT_EQ(host->Metrics().messagesIn, 5u) << "the seat's bucket, refilled for 1 s, not a new one";

    clock.Advance(1s);
    EXPECT_EQ(reconnect().closedWith, ErrorCode::RateLimited) << "2 s after the second close";
    // Now 2 s after the second close, and the seat is let in: the wait has doubled. The bucket
    // gained 4 but holds at most 3, so the total becomes 5 + 3 = 8.
    clock.Advance(1s);
    socket = &reconnect();
    ASSERT_TRUE(socket->Joined());
    flood(*socket); // the third: the seat goes
    EXPECT_EQ(host->Metrics().messagesIn, 8u);
    EXPECT_EQ(shared.leaves.back().back(), '1') << "left as if the room closed it";
    // Longer than either earlier wait, and still inside the 60 s a lost seat would be held, so
    // neither explains the answer below.
    clock.Advance(10s);
    EXPECT_EQ(reconnect().closedWith, ErrorCode::RoomNotFound);
    EXPECT_EQ(shared.disposed, 1) << "its only seat is gone";
}

TEST_F(RoomHostTest, FailedJoinsBlockTheirAddressForLongerEachTimeAndNoOther) {
    Make(); // 10 failures at once, then one a minute
    const auto roomId = CreateRoom().Joined()->roomId;
    // Tries one join on a new connection and returns its close code, or 0 if it was let in.
    const auto join = [&](const std::string& address, const std::string& id) {
        auto& c = Open(address);
        Send(c, JoinByIdFrame{id, {}});
        return c.closedWith.value_or(0);
    };
    for (int i = 0; i < 10; ++i) EXPECT_EQ(join("198.51.100.7", "NOPE" + std::to_string(i)), ErrorCode::RoomNotFound);
    EXPECT_EQ(join("198.51.100.7", roomId), ErrorCode::RateLimited) << "refused unread, the right id too";
    EXPECT_EQ(join("198.51.100.8", "NOPE"), ErrorCode::RoomNotFound) << "another address is not blocked";
    EXPECT_EQ(join("198.51.100.8", roomId), 0);

    std::vector<int> blocks;
    for (int block = 0; block < 3; ++block) {
        int waited = 0;
        // Tries once a second until an attempt is looked up again. That look-up fails too, which
        // starts the next and longer block, so each pass of the outer loop measures one block.
        while (join("198.51.100.7", "NOPE") == ErrorCode::RateLimited) {
            clock.Advance(1s);
            ++waited;
        }
        blocks.push_back(waited);
    }
    EXPECT_EQ(blocks, (std::vector<int>{2, 4, 8})) << "each block doubles: one look-up after each";
    // 10 at first, 1 from the other address and 1 after each of the 3 blocks. Attempts refused
    // during a block are not counted.
    EXPECT_EQ(host->Metrics().joinsFailed, 14u);

    clock.Advance(std::chrono::minutes(11)); // quiet: a full bucket and the shortest block again
    for (int i = 0; i < 10; ++i) EXPECT_EQ(join("198.51.100.7", "NOPE"), ErrorCode::RoomNotFound);
    EXPECT_EQ(join("198.51.100.7", "NOPE"), ErrorCode::RateLimited);
    // The shortest block is 2 s again, not the 16 s that would have come next in the series.
    clock.Advance(2s);
    EXPECT_EQ(join("198.51.100.7", roomId), 0);
}

TEST_F(RoomHostTest, ASlowReaderIsDroppedInsteadOfBufferedForever) {
    ServerSettings settings;
    settings.maxOutboundQueueBytes = 1000;
    Make(settings);
    auto& a = CreateRoom();
    // Set only after the join, so that its frames go out normally. The queue is then already at
    // its limit when the reply to "Echo" is due.
    a.queued = 1000;
    Send(a, MessageFrame{"Echo", {}});
    // Dropped and not closed with a code: a close frame would have to wait behind the same full
    // queue.
    EXPECT_TRUE(a.dropped);
    EXPECT_EQ(host->Metrics().connectionsDropped, 1u);
}

TEST_F(RoomHostTest, TheServerBoundRefusesConnectionsBeyondIt) {
    ServerSettings settings;
    settings.maxConnections = 1;
    Make(settings);
    auto& first = Open();
    auto& second = Open();
    // The first connection has sent nothing, yet it takes the only place. The second is refused on
    // opening, before it sends a frame.
    EXPECT_FALSE(first.closedWith);
    EXPECT_EQ(second.closedWith, ErrorCode::ServerFull);
}

TEST_F(RoomHostTest, RoomTimersStopWithTheRoom) {
    Make();
    auto& a = CreateRoom();
    int ticks = 0;
    ASSERT_EQ(shared.live.size(), 1u);
    shared.live[0]->Every(100ms, [&] { ++ticks; });
    // Fires at 100, 200 and 300 ms; the next would be due at 400 ms, after the only client has
    // left.
    clock.Advance(350ms);
    EXPECT_EQ(ticks, 3);
    Send(a, LeaveFrame{true});
    clock.Advance(1s);
    EXPECT_EQ(ticks, 3);
}

TEST_F(RoomHostTest, ARestartedHostTakesEachSeatBackByItsLatestTokenWithTheStateAndMessageCount) {
    shared.reconnectSeconds = 30;
    Make();
    auto& a = Open();
    Send(a, CreateFrame{"kept", {}});
    ASSERT_TRUE(a.Joined());
    const auto roomId = a.Joined()->roomId;
    auto& b = Open();
    Send(b, JoinByIdFrame{roomId, {}});
    ASSERT_TRUE(b.Joined());
    // b drops and comes back: the image must hold the token of that last Joined.
    Lose(b);
    auto& b2 = Open();
    Send(b2, ReconnectFrame{b.Joined()->reconnectionToken});
    ASSERT_TRUE(b2.Joined());
    // Only the room's first image carries the whole state; the rest carry the patches sent.
    EXPECT_EQ(sink->fulls, 1);
    // Adds 5 to "x". With the 2 added below, the restored room must show 7.
    Send(b2, MessageFrame{"Add", Payload{}.Set("key", "x").Set("by", 5)});
    // A sink that could not take an image gets the whole state with the next one.
    sink->refuseNext = true;
    Send(b2, MessageFrame{"Add", Payload{}.Set("key", "x").Set("by", 2)});
    EXPECT_EQ(sink->fulls, 1);
    // This message changes no state but still causes an image, which has to be a full one after
    // the refusal.
    Send(b2, MessageFrame{"Echo", Payload{}});
    EXPECT_EQ(sink->fulls, 2);
    ASSERT_TRUE(sink->latest.contains(roomId));
    {
        const auto& image = sink->latest.at(roomId);
        // The seats stand in joining order, so index 1 is b's, under the session id it had before
        // it dropped.
        ASSERT_EQ(image.seats.size(), 2u);
        EXPECT_EQ(image.seats[1].sessionId, b.Joined()->sessionId);
        // The two "Add" messages and the "Echo", all sent after b came back.
        EXPECT_EQ(image.seats[1].messagesReceived, 3u);
        EXPECT_EQ(image.seats[1].role, "role-" + b.Joined()->sessionId);
        // Only the hash of the secret is kept.
        const auto& token = b2.Joined()->reconnectionToken;
        // A token is the room id, a colon and the secret, so the part after the last colon is what
        // gets hashed.
        EXPECT_EQ(image.seats[1].tokenHash, HashToken(token.substr(token.rfind(':') + 1)));
    }

    host->Shutdown(CloseCode::ServerStopping);
    // Shutdown was given ServerStopping, but clients of a persisted room are told of a restart,
    // since their seats can come back.
    EXPECT_EQ(a.closedWith, CloseCode::ServiceRestart);
    EXPECT_EQ(b2.closedWith, CloseCode::ServiceRestart);
    EXPECT_TRUE(sink->removed.empty());
    // A copy, because the second host writes to the same sink and may replace the stored image.
    const RoomImage image = sink->latest.at(roomId);

    Make();
    std::string why;
    ASSERT_TRUE(host->Restore(image, &why)) << why;
    EXPECT_EQ(shared.leaves.size(), 3u); // b's drop, then both restored seats held
    // In order: a token that b's reconnection replaced, the right room with a wrong secret, and a
    // room id that does not exist. All three get the same answer.
    const std::array<std::string, 3> stale{b.Joined()->reconnectionToken, roomId + ":nope", "other:" + roomId};
    for (const auto& token : stale) {
        // A separate address, so these failures do not count against the one the real client uses.
        auto& wrong = Open("198.51.100.9");
        Send(wrong, ReconnectFrame{token});
        EXPECT_EQ(wrong.LastError(), ErrorCode::RoomNotFound) << token;
    }
    auto& back = Open();
    Send(back, ReconnectFrame{b2.Joined()->reconnectionToken});
    ASSERT_TRUE(back.Joined());
    EXPECT_EQ(back.Joined()->sessionId, b.Joined()->sessionId);
    // Tells the returning client that its 3 messages arrived before the restart.
    EXPECT_EQ(back.Joined()->messagesReceived, 3u);
    ASSERT_EQ(shared.live.size(), 1u);
    EXPECT_EQ(shared.live[0]->state.Get("x"), 7);

    // a never comes back: its seat goes when the window (from the restore) ends, the room stays.
    clock.Advance(31s);
    EXPECT_EQ(host->RoomCount(), 1u);
    // The image follows the released seat, so another restart would not bring a's seat back.
    EXPECT_EQ(sink->latest.at(roomId).seats.size(), 1u);
    Send(back, LeaveFrame{true});
    clock.Advance(0s);
    EXPECT_EQ(host->RoomCount(), 0u);
    // With the last seat gone the room is disposed and its image removed, unlike at the Shutdown
    // above, which kept it.
    EXPECT_EQ(sink->removed, std::vector<std::string>{roomId});
}

TEST_F(RoomHostTest, ATimersChangesReachTheImageOnceASecondAndAllOfThemAtAStop) {
    ServerSettings settings;
    settings.patchRate = 20;
    Make(settings);
    auto& a = Open();
    Send(a, CreateFrame{"kept", {}});
    ASSERT_TRUE(a.Joined());
    const auto roomId = a.Joined()->roomId;
    ASSERT_EQ(shared.live.size(), 1u);
    auto& room = *shared.live[0];
    std::int64_t steps = 0;
    // Changes the state without any message, so nothing but the tick can notice it.
    room.Every(50ms, [&] { room.state.Set("step", ++steps); });
    const int before = sink->saves;
    clock.Advance(3s); // 60 steps, each patched at the next tick
    const int saved = sink->saves - before;
    // At one image a second about 3 are expected in 3 s; the range leaves room for where the first
    // one falls.
    EXPECT_GE(saved, 2);
    EXPECT_LE(saved, 4);
    // Taken before Shutdown, while `room` is certainly alive. The stored image must still lack the
    // newest steps here and contain them afterwards.
    const Bytes full = room.state.EncodeFull();
    EXPECT_NE(sink->latest.at(roomId).state, full);
    host->Shutdown(CloseCode::ServerStopping);
    EXPECT_EQ(sink->latest.at(roomId).state, full);
}

TEST_F(RoomHostTest, RoomsOfOtherTypesKeepNoImageAndAStopStillSends4001) {
    Make();
    auto& a = CreateRoom();
    host->Shutdown(CloseCode::ServerStopping);
    EXPECT_EQ(a.closedWith, CloseCode::ServerStopping);
    EXPECT_EQ(sink->saves, 0);
}

TEST_F(RoomHostTest, RestoreRefusesWhatCannotComeBack) {
    Make();
    auto& a = Open();
    Send(a, CreateFrame{"kept", {}});
    ASSERT_TRUE(a.Joined());
    // The room stays live while the cases run, so its unchanged image already clashes with it.
    const RoomImage good = sink->latest.at(a.Joined()->roomId);
    struct Case {
        const char* name;
        std::function<void(RoomImage&)> change;
        bool refuseInLogic = false;
    };
    // Most cases rename the room first, so each is refused for its own reason and not because the
    // id is in use.
    const Case cases[] = {
        {"id of a live room", [](RoomImage&) {}},
        {"type not persisted", [](RoomImage& i) { i.roomId = "other"; i.roomType = "test"; }},
        {"unknown type", [](RoomImage& i) { i.roomId = "other"; i.roomType = "nope"; }},
        {"invalid id", [](RoomImage& i) { i.roomId = "bad id!"; }},
        {"no seats", [](RoomImage& i) { i.roomId = "other"; i.seats.clear(); }},
        {"state the logic cannot read", [](RoomImage& i) { i.roomId = "other"; i.state = {0xc1}; }},
        {"logic refuses", [](RoomImage& i) { i.roomId = "other"; }, true},
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh copy, so changes do not add up.
        RoomImage image = good;
        c.change(image);
        shared.refuseRestore = c.refuseInLogic;
        std::string why;
        EXPECT_FALSE(host->Restore(image, &why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
        // Only the original room is left: a refused restore must not leave a half-built one
        // behind.
        EXPECT_EQ(host->RoomCount(), 1u) << c.name;
    }
}

// Idle rooms cost the tick nothing: it visits only rooms that changed or still move.
TEST_F(RoomHostTest, TheTickVisitsOnlyRoomsThatChangedOrMoveAndStepsThemUntilTheyRest) {
    ServerSettings settings;
    settings.patchRate = 20;
    Make(settings);
    constexpr std::size_t rooms = 100; // over one slice of the tick
    std::vector<FakeConnection*> clients;
    for (std::size_t i = 0; i < rooms; ++i) clients.push_back(&CreateRoom());
    ASSERT_EQ(shared.live.size(), rooms);
    clock.Advance(100ms); // the joins' own visit
    // Returns how often each room was asked for changes since the last call and sets the counters
    // back to 0. A room the tick skips stays at 0.
    const auto asked = [&] {
        std::vector<int> out;
        for (auto* room : shared.live) out.push_back(std::exchange(room->state.hasChangesAsked, 0));
        return out;
    };
    (void)asked();
    clock.Advance(1s);
    EXPECT_EQ(asked(), std::vector<int>(rooms, 0)) << "20 ticks over idle rooms";

    // A change outside a patch now (OnLeave, a timer, an unflushed message)
    // reaches the seats at the next tick; only its room is looked at.
    const int before = clients[7]->Count<StateFrame>();
    Send(*clients[7], MessageFrame{"Add", Payload{}.Set("key", "x")});
    clock.Advance(50ms);
    EXPECT_EQ(clients[7]->Count<StateFrame>(), before + 1);
    auto looked = asked();
    EXPECT_GT(looked[7], 0);
    // Cleared after its own check, so that one comparison with all zeros covers the other 99
    // rooms.
    looked[7] = 0;
    EXPECT_EQ(looked, std::vector<int>(rooms, 0));

    // A message that starts a motion: stepped at the next three ticks, each
    // step patched at its tick with the tick's time, then never again.
    auto& moving = *shared.live[9];
    const int patches = clients[9]->Count<StateFrame>();
    Send(*clients[9], MessageFrame{"Move", Payload{}.Set("ticks", 3)});
    // 40 ticks pass but only 3 may step the room, which shows that it stops being visited once it
    // rests.
    clock.Advance(2s);
    EXPECT_EQ(moving.steps, 3);
    EXPECT_EQ(moving.state.Get("pos"), 3);
    EXPECT_EQ(clients[9]->Count<StateFrame>(), patches + 3);
    // One tick at 20 a second is 0.05 s.
    for (double seconds : moving.stepSeconds) EXPECT_NEAR(seconds, 0.05, 1e-9);
    for (std::size_t i = 0; i < rooms; ++i) {
        if (i != 9) {
            EXPECT_EQ(shared.live[i]->steps, 0) << "room " << i;
        }
    }
    (void)asked();
    clock.Advance(1s);
    EXPECT_EQ(asked(), std::vector<int>(rooms, 0)) << "the moved room is at rest again";
    EXPECT_EQ(moving.steps, 3);

    // Woken again by the next message, from where it rested.
    Send(*clients[9], MessageFrame{"Move", Payload{}.Set("ticks", 1)});
    clock.Advance(200ms);
    // 3 earlier steps and 1 new one; the position goes on from 3 to 4 and does not start over.
    EXPECT_EQ(moving.steps, 4);
    EXPECT_EQ(moving.state.Get("pos"), 4);
}

TEST_F(RoomHostTest, AStepsChangesReachTheImageWithinASecondAfterTheRoomCameToRest) {
    ServerSettings settings;
    settings.patchRate = 20;
    Make(settings);
    auto& a = Open();
    Send(a, CreateFrame{"kept", {}});
    ASSERT_TRUE(a.Joined());
    const auto roomId = a.Joined()->roomId;
    auto& room = *shared.live.at(0);
    // Lets the image from creating the room fall well over a second back, so it cannot delay or
    // add to the saves counted next.
    clock.Advance(2s);
    const int before = sink->saves;
    Send(a, MessageFrame{"Move", Payload{}.Set("ticks", 2)}); // saved at once, before it moves
    EXPECT_EQ(sink->saves, before + 1);
    // Two ticks, 100 ms, are enough for both steps. The message's own image is half a second old,
    // so the steps have to wait.
    clock.Advance(500ms); // moved and at rest, its last image still without the steps
    EXPECT_EQ(room.state.Get("pos"), 2);
    EXPECT_EQ(sink->saves, before + 1);
    // Now 1.1 s after the message's image, so the waiting changes are saved although the room no
    // longer moves.
    clock.Advance(600ms);
    EXPECT_EQ(sink->saves, before + 2);
    EXPECT_EQ(sink->latest.at(roomId).state, room.state.EncodeFull());
    // Reset so that the last check sees only visits made after the save.
    room.state.hasChangesAsked = 0;
    clock.Advance(2s); // saved: nothing brings the tick back to it
    EXPECT_EQ(sink->saves, before + 2);
    EXPECT_EQ(room.state.hasChangesAsked, 0);
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
