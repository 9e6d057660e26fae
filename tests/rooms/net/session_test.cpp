// SPDX-License-Identifier: MIT
// The client's protocol fed frame by frame, for the orders a real server
// never produces on purpose (gaps, frames out of turn, garbage).
#include "rooms/client/room_session.hpp"
#include "rooms/protocol/close_codes.hpp"
#include "rooms/protocol/frames.hpp"
#include "tests/rooms/net/test_room.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Rooms::Testing {
namespace {

// Drives a RoomSession without a socket: encoded server frames go into OnFrame, and what the
// session writes, or the code it closes with, stays in the fake transport to be checked. SetUp
// attaches and opens the session, so the join request is already in written when a test body
// starts. Join() then feeds the server's answer and puts a Recorder on the room, which has to
// happen before any state or message the test wants to see recorded.
class FakeTransport final : public Detail::ClientTransport {
public:
    void Write(Bytes frame) override { written.push_back(std::move(frame)); }
    void Close(int code, std::string_view) override { closedWith = code; }
    void JoinAnswered() override { answered = true; }

    // Counts over everything written since SetUp, so asserting 1 again later in a test proves that
    // no second request went out.
    [[nodiscard]] int FullStateRequests() const {
        int n = 0;
        for (const auto& frame : written) {
            auto decoded = DecodeClientFrame(frame);
            if (decoded && std::holds_alternative<RequestFullStateFrame>(*decoded)) ++n;
        }
        return n;
    }

    std::vector<Bytes> written;
    // Empty until the session closes the transport; Close only notes the code and does not call
    // OnClosed back.
    std::optional<int> closedWith;
    bool answered = false;
};

Bytes FullOf(std::map<std::string, std::int64_t> values, std::uint64_t sequence) {
    TestState state;
    for (const auto& [k, v] : values) state.Set(k, v);
    return EncodeStateFrame(true, sequence, state.EncodeFull());
}

// For an update the key is set to 0 first and that change is drained, so the log holds one entry
// marked as an update. PatchSetting("n", 2, false, 5) thus carries just (false, "n", 2) under
// sequence 5.
Bytes PatchSetting(const std::string& key, std::int64_t value, bool add, std::uint64_t sequence) {
    TestState state;
    if (!add) {
        state.Set(key, 0);
        (void)state.EncodeChanges();
    }
    state.Set(key, value);
    return EncodeStateFrame(false, sequence, state.EncodeChanges());
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = std::make_shared<Detail::RoomSession>(EncodeClientFrame(JoinByIdFrame{"R", {}}), TestStateFactory(),
                                                        [this](JoinResult r) { result = std::move(r); });
        session->Attach(transport);
        session->OnOpen();
    }
    void Join() {
        session->OnFrame(EncodeServerFrame(JoinedFrame{"R", "test", "S", "R:T"}));
        // Stops here if the join gave no room, before the recorder would dereference a null
        // pointer.
        ASSERT_TRUE(result && result->room);
        room = result->room;
        events = std::make_unique<Recorder>(*room);
    }
    TestState& State() { return *room->StateAs<TestState>(); }

    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::shared_ptr<Detail::RoomSession> session;
    std::optional<JoinResult> result;
    std::shared_ptr<Room> room;
    std::unique_ptr<Recorder> events;
};

TEST_F(SessionTest, SendsItsRequestOnceOpenAndAnswersTheJoin) {
    ASSERT_EQ(transport->written.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<JoinByIdFrame>(*DecodeClientFrame(transport->written[0])));
    Join();
    EXPECT_TRUE(transport->answered);
    EXPECT_EQ(room->SessionId(), "S");
    EXPECT_EQ(room->ReconnectionToken(), "R:T");
    EXPECT_TRUE(room->IsOpen());
}

TEST_F(SessionTest, AGapAsksForAFullStateAndHoldsMessagesUntilItArrives) {
    Join();
    session->OnFrame(FullOf({{"n", 1}}, 3));
    EXPECT_EQ(events->states, std::vector<bool>{true});

    session->OnFrame(PatchSetting("n", 2, false, 5)); // 4 never came
    EXPECT_EQ(transport->FullStateRequests(), 1);
    // The patch numbered 5 must not be applied on top of state 3, so the old value stands.
    EXPECT_EQ(State().Get("n"), 1);
    session->OnFrame(PatchSetting("n", 3, false, 6)); // ignored while the full state is on its way
    session->OnFrame(EncodeMessageFrame(FrameKind::ServerMessage, "After", {}));
    EXPECT_TRUE(events->messages.empty());
    EXPECT_EQ(transport->FullStateRequests(), 1);

    session->OnFrame(FullOf({{"n", 3}}, 6));
    EXPECT_EQ(State().Get("n"), 3);
    // The second state is reported with isFirst false: a recovery is not a new beginning for the
    // room's listeners.
    EXPECT_EQ(events->states, (std::vector<bool>{true, false}));
    ASSERT_EQ(events->messages.size(), 1u);
    EXPECT_EQ(events->messages[0].first, "After");

    // The full state moved the count on to 6, so 7 is next in turn and applies without another
    // request.
    session->OnFrame(PatchSetting("n", 4, false, 7));
    EXPECT_EQ(State().Get("n"), 4);
    EXPECT_EQ(transport->FullStateRequests(), 1);
}

TEST_F(SessionTest, APatchBeforeAnyStateIsAGapToo) {
    Join();
    // Sent as an add, which TestState would accept even when empty, so it is the lack of a base
    // state that makes this a gap.
    session->OnFrame(PatchSetting("n", 2, true, 1));
    EXPECT_EQ(transport->FullStateRequests(), 1);
    EXPECT_TRUE(events->states.empty());
}

TEST_F(SessionTest, GarbageFromTheServerClosesWith4400AndReportsIt) {
    Join();
    session->OnFrame(Bytes{0xc1});
    EXPECT_EQ(transport->closedWith, ErrorCode::MalformedFrame);
    ASSERT_EQ(events->errors.size(), 1u);
    EXPECT_EQ(events->errors[0].first, ErrorCode::MalformedFrame);
    EXPECT_FALSE(room->IsOpen());
    // The fake does not report its own closing, so the test does; the leave event is expected from
    // this call.
    session->OnClosed(ErrorCode::MalformedFrame, "");
    EXPECT_EQ(events->leaves, std::vector<int>{ErrorCode::MalformedFrame});
}

TEST_F(SessionTest, ARefusalBeforeTheJoinBecomesTheJoinError) {
    session->OnFrame(EncodeServerFrame(ErrorFrame{ErrorCode::RoomNotFound, "room not found"}));
    // The error frame alone does not settle the join; the callback runs when the connection
    // closes.
    EXPECT_FALSE(result);
    session->OnClosed(ErrorCode::RoomNotFound, "room not found");
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->room);
    EXPECT_EQ(result->error.code, ErrorCode::RoomNotFound);
    EXPECT_EQ(result->error.message, "room not found");
}

TEST_F(SessionTest, ATransportLossBeforeTheJoinIs1006) {
    session->OnClosed(CloseCode::Abnormal, "cannot connect");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->error.code, CloseCode::Abnormal);
    EXPECT_EQ(result->error.message, "cannot connect");
}

TEST_F(SessionTest, DroppingTheRoomHandleLeaves) {
    Join();
    // Both room and result hold the handle, so the session sees it dropped only after the last
    // reset. The recorder goes first, while the room it listens to still exists.
    events.reset();
    room.reset();
    result.reset();
    ASSERT_GE(transport->written.size(), 2u);
    const auto leave = DecodeClientFrame(transport->written.back());
    ASSERT_TRUE(leave && std::holds_alternative<LeaveFrame>(*leave));
    EXPECT_TRUE(std::get<LeaveFrame>(*leave).consented);
    EXPECT_EQ(transport->closedWith, CloseCode::Normal);
}

} // namespace
} // namespace Brindlecove::Rooms::Testing
