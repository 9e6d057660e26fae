// SPDX-License-Identifier: MIT
#include "rooms/client/room_session.hpp"

#include "rooms/protocol/close_codes.hpp"

namespace Brindlecove::Rooms::Detail {
namespace {

// The server is trusted further than clients are, but not without bound.
FrameLimits ServerFrameLimits() {
    // Starts from the default limits and changes only these two; the text limit comes to 65536
    // bytes.
    FrameLimits limits;
    limits.maxTextBytes = 64u << 10;
    limits.maxMembers = 256;
    return limits;
}

// One function-local instance, returned by reference so that SetCloseObserver replaces the same
// object OnClosed reads. It starts empty, which means no reporting.
std::function<void(const CloseReport&)>& CloseObserver() {
    static std::function<void(const CloseReport&)> observer;
    return observer;
}

} // namespace

RoomSession::RoomSession(Bytes request, SyncRootFactory stateFactory, JoinCallback done)
    : _request(std::move(request)), _stateFactory(std::move(stateFactory)), _done(std::move(done)) {}

void RoomSession::OnOpen() {
    // The request is moved out below, so it can go out only once.
    if (_phase != Phase::Connecting) return;
    _phase = Phase::AwaitingJoin;
    _transport->Write(std::move(_request));
}

void RoomSession::OnFrame(std::span<const std::uint8_t> bytes) {
    if (_phase == Phase::Closed || _phase == Phase::Connecting) return;
    std::string why;
    auto frame = DecodeServerFrame(bytes, ServerFrameLimits(), &why);
    if (!frame) return Fail(ErrorCode::MalformedFrame, "malformed frame from the server: " + why);
    // The frame is visited as non-const so that the handlers can move strings and payloads out of
    // it.
    std::visit([this](auto& f) {
        using T = std::decay_t<decltype(f)>;
        if constexpr (std::is_same_v<T, JoinedFrame>) OnJoined(f);
        else if constexpr (std::is_same_v<T, StateFrame>) OnState(f);
        else if constexpr (std::is_same_v<T, MessageFrame>) OnMessage(f);
        else OnError(f);
    }, *frame);
}

void RoomSession::OnJoined(JoinedFrame& frame) {
    if (_phase != Phase::AwaitingJoin) return Fail(ErrorCode::ProtocolViolation, "joined twice");
    auto state = _stateFactory();
    if (!state) return Fail(ErrorCode::ProtocolViolation, "the state factory made no state root");
    // Room's constructor is private, open to this class as a friend, so make_shared cannot call
    // it. The Room owns the session while the session keeps only a weak pointer back, which avoids
    // a reference cycle.
    auto room = std::shared_ptr<Room>(new Room(shared_from_this(), std::move(state)));
    room->_roomId = std::move(frame.roomId);
    room->_roomType = std::move(frame.roomType);
    room->_sessionId = std::move(frame.sessionId);
    room->_reconnectionToken = std::move(frame.reconnectionToken);
    room->_messagesReceivedAtJoin = frame.messagesReceived;
    _room = room;
    // Must come before Finish: SendFrame and Leave do nothing outside Joined, and the callback may
    // already call both. The local pointer keeps the room alive until the joined event has fired,
    // even if the callback drops its copy.
    _phase = Phase::Joined;
    _transport->JoinAnswered();
    Finish(JoinResult{room, {}});
    // A caller that left inside its callback gets no joined event.
    if (_phase == Phase::Joined) room->_onJoin.Fire();
}

void RoomSession::OnState(const StateFrame& frame) {
    auto room = _room.lock();
    if (!room || _phase != Phase::Joined) return;
    if (frame.full) {
        if (!room->_state->ApplyFull(frame.bytes)) return Fail(ErrorCode::MalformedFrame, "full state does not decode");
        _sequence = frame.sequence;
        _awaitingFull = false;
        room->_hasState = true;
        // The exchange returns the old flag, so first is true for one full state per connection
        // and false for those requested after a gap.
        const bool first = !std::exchange(_firstStateDelivered, true);
        room->_onStateChange.Fire(*room->_state, first);
        // Messages that arrived while the full state was on its way come after it.
        while (!_held.empty() && !_awaitingFull && _phase == Phase::Joined) {
            // Moved out and popped before the handler runs, since the handler may change the
            // session; the loop checks the phase again before the next message.
            auto message = std::move(_held.front());
            _held.pop_front();
            room->_onMessage.Fire(message.name, message.payload);
        }
        return;
    }
    // Patches are skipped while a full state is awaited, since that state replaces the tree and
    // sets a new sequence.
    if (_awaitingFull) return;
    // Never guess: a missing patch or one that names what this tree does not
    // hold is answered by asking for the whole state again.
    if (!_sequence || frame.sequence != *_sequence + 1) return RequestFullState();
    if (!room->_state->ApplyPatch(frame.bytes)) return RequestFullState();
    // Advances only after the patch has applied. With _sequence at 7, patch 8 applies, while patch
    // 9 would ask for a full state.
    _sequence = frame.sequence;
    room->_onStateChange.Fire(*room->_state, false);
}

void RoomSession::OnMessage(MessageFrame& frame) {
    auto room = _room.lock();
    if (!room || _phase != Phase::Joined) return;
    // Held so that a message does not overtake the state it follows; the 1025th held message ends
    // the connection.
    if (_awaitingFull) {
        if (_held.size() >= MaxHeldMessages) return Fail(ErrorCode::ProtocolViolation, "too many messages while a full state is awaited");
        _held.push_back(std::move(frame));
        return;
    }
    room->_onMessage.Fire(frame.name, frame.payload);
}

void RoomSession::OnError(ErrorFrame& frame) {
    // An error before the join is a refusal: it is stored, and OnClosed passes it to the join
    // callback once the socket ends.
    if (_phase == Phase::AwaitingJoin) {
        _refusal = std::move(frame);
        return;
    }
    if (auto room = _room.lock()) room->_onError.Fire(frame.code, frame.message);
}

void RoomSession::RequestFullState() {
    _awaitingFull = true;
    _transport->Write(EncodeClientFrame(RequestFullStateFrame{}));
}

void RoomSession::Fail(int code, std::string_view why) {
    // Only the first local close counts; later failures change neither its code nor its reason.
    if (_phase == Phase::Closed || _localClose) return;
    if (_phase == Phase::AwaitingJoin) _refusal = ErrorFrame{code, std::string{why}};
    if (auto room = _room.lock(); room && _phase == Phase::Joined) room->_onError.Fire(code, std::string{why});
    _localClose = code;
    // A WebSocket close frame has room for 123 bytes of reason, so the text is cut to 120.
    _localReason = std::string{why.substr(0, 120)};
    // Leaving stops further sends, states and messages. A failure before the join keeps its phase,
    // so OnClosed still reports it as a failed join.
    if (_phase == Phase::Joined) _phase = Phase::Leaving;
    _transport->Close(code, why.substr(0, 120));
}

void RoomSession::OnClosed(int code, std::string reason) {
    if (_phase == Phase::Closed) return;
    // Marked closed before any callback runs, so calls made from those callbacks find the session
    // closed and do not touch the transport that is moved out below.
    const auto previous = std::exchange(_phase, Phase::Closed);
    // Our own code wins over the peer's: after Leave this is 1000 even if the transport then
    // reports 1006.
    const int reported = _localClose.value_or(code);
    auto transport = std::move(_transport); // the transport may hold the last reference to this session
    if (const auto& observer = CloseObserver()) {
        const auto room = _room.lock();
        // The report's views point into the room, _localReason and reason, so an observer must
        // copy what it keeps beyond the call.
        CloseReport report;
        if (room) {
            report.roomType = room->RoomType();
            report.roomId = room->RoomId();
        }
        report.code = reported;
        report.reason = _localClose ? std::string_view(_localReason) : std::string_view(reason);
        report.closedByUs = _localClose.has_value();
        report.joined = previous != Phase::Connecting && previous != Phase::AwaitingJoin;
        observer(report);
    }
    if (previous == Phase::Connecting || previous == Phase::AwaitingJoin) {
        JoinResult result;
        // A stored refusal says more than the close code, so it takes precedence.
        if (_refusal) result.error = RoomError{_refusal->code, _refusal->message};
        else result.error = RoomError{reported, reason.empty() ? "connection closed before the join was answered" : reason};
        Finish(std::move(result));
        return;
    }
    // Messages still waiting for a full state are discarded, as that state can no longer arrive.
    _held.clear();
    if (auto room = _room.lock()) {
        room->_closeReason = _localClose ? std::string() : std::move(reason);
        room->_onLeave.Fire(reported);
    }
}

void RoomSession::SendFrame(Bytes frame) {
    if (_phase != Phase::Joined) return;
    _transport->Write(std::move(frame));
}

void RoomSession::Leave(bool consented) {
    if (_phase != Phase::Joined) return;
    _phase = Phase::Leaving;
    // Written straight to the transport, because SendFrame drops frames once the phase is Leaving.
    // It must precede Close, which sends its close frame after those already queued.
    _transport->Write(EncodeClientFrame(LeaveFrame{consented}));
    // The server closes after the leave; closing from here too means a server
    // that never answers cannot keep the room open.
    _localClose = CloseCode::Normal;
    _localReason = "left";
    _transport->Close(CloseCode::Normal, "left");
}

// Called from the Room's destructor, when the weak pointer has already expired, so no leave event
// fires for this close.
void RoomSession::RoomReleased() { Leave(true); }

void RoomSession::Finish(JoinResult result) {
    // Emptying _done first makes the callback run at most once, and frees what it captured when it
    // returns.
    if (auto done = std::exchange(_done, {})) done(std::move(result));
}

} // namespace Brindlecove::Rooms::Detail

namespace Brindlecove::Rooms {

// Takes effect for connections that close afterwards; an empty function turns the reports off.
void SetCloseObserver(std::function<void(const CloseReport&)> observer) {
    Detail::CloseObserver() = std::move(observer);
}

} // namespace Brindlecove::Rooms
