// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/client/client.hpp"
#include "rooms/protocol/frames.hpp"

#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Brindlecove::Rooms::Detail {

// The socket under one room connection, as the session sees it.
class ClientTransport {
public:
    virtual ~ClientTransport() = default;
    // Queued in order after the opening handshake.
    virtual void Write(Bytes frame) = 0;
    // A close frame after the queued frames, then the end is reported.
    virtual void Close(int code, std::string_view reason) = 0;
    // The join answer arrived: the join deadline no longer applies.
    virtual void JoinAnswered() = 0;
};

// The client's protocol for one connection: sends the request, turns server
// frames into the Room's events, keeps the patch sequence and asks for a full
// state after a gap or a patch that does not apply. No I/O of its own, so it
// is tested by feeding it frames.
class RoomSession : public std::enable_shared_from_this<RoomSession> {
public:
    RoomSession(Bytes request, SyncRootFactory stateFactory, JoinCallback done);

    void Attach(std::shared_ptr<ClientTransport> transport) { _transport = std::move(transport); }

    // From the transport.
    void OnOpen();
    void OnFrame(std::span<const std::uint8_t> bytes);
    // Exactly once: the close code the peer sent, 1005 for a close frame
    // without one, 1006 for a transport failure.
    void OnClosed(int code, std::string reason);

    // From the Room.
    [[nodiscard]] bool IsOpen() const noexcept { return _phase == Phase::Joined; }
    // An encoded Message frame; dropped unless joined.
    void SendFrame(Bytes frame);
    void Leave(bool consented);
    void RoomReleased();

    // Messages held back while a full state is awaited (bounded).
    static constexpr std::size_t MaxHeldMessages = 1024;

private:
    enum class Phase { Connecting, AwaitingJoin, Joined, Leaving, Closed };

    void OnJoined(JoinedFrame& frame);
    void OnState(const StateFrame& frame);
    void OnMessage(MessageFrame& frame);
    void OnError(ErrorFrame& frame);
    void RequestFullState();
    void Fail(int code, std::string_view why);
    void Finish(JoinResult result);

    Phase _phase = Phase::Connecting;
    Bytes _request;
    SyncRootFactory _stateFactory;
    JoinCallback _done;
    std::shared_ptr<ClientTransport> _transport;
    std::weak_ptr<Room> _room;
    std::shared_ptr<Room> _joining; // held while the join callback runs
    std::optional<ErrorFrame> _refusal;
    std::optional<int> _localClose;
    std::string _localReason;
    std::optional<std::uint64_t> _sequence;
    bool _awaitingFull = false;
    bool _firstStateDelivered = false;
    std::deque<MessageFrame> _held;
};

} // namespace Brindlecove::Rooms::Detail
