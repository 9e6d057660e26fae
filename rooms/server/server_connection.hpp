// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/core/sync_root.hpp"
#include "rooms/server/room_logic.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace Brindlecove::Rooms::Detail {

class Seat;

// One accepted WebSocket as the room host sees it. The transport implements
// the three operations and reports the end exactly once through
// RoomHost::OnClosed, always from a later handler, never from inside them.
class ServerConnection {
public:
    virtual ~ServerConnection() = default;

    // Queued behind earlier frames; the same bytes may go to many connections.
    virtual void SendFrame(std::shared_ptr<const Bytes> frame) = 0;
    // A close frame after the queued frames; reading stops.
    virtual void Close(int code, std::string_view reason) = 0;
    // The socket is shut at once, without a close frame.
    virtual void Drop() = 0;
    [[nodiscard]] virtual std::size_t QueuedBytes() const noexcept = 0;

    // Protocol state, kept by the room host.
    enum class Phase { AwaitingRequest, Joined, Closing };
    Phase phase = Phase::AwaitingRequest;
    Seat* seat = nullptr;
    TimerId joinTimer = 0;
    std::string remoteAddress; // the peer's IP address (an IPv6 one as its /64), set by the transport before OnOpen
    std::string remotePeer;    // the peer's own socket, "ip:port" or "[v6]:port", set with remoteAddress
};

} // namespace Brindlecove::Rooms::Detail
