// SPDX-License-Identifier: MIT
#pragma once

namespace Brindlecove::Rooms {

// WebSocket close codes (RFC 6455, 1000-1015) and the error codes of this
// protocol (4000-4999, the range RFC 6455 leaves to applications). A code
// from 1000 to 1015 means the transport went away and a reconnection may help.
namespace CloseCode {
inline constexpr int Normal = 1000;
inline constexpr int TooBig = 1009;          // inbound frame above the server's bound
inline constexpr int Abnormal = 1006;        // no close frame: TCP loss; never sent on the wire
inline constexpr int RoomClosed = 4000;      // default code when a room sends a client away
// The server is stopping. Not 1001: clients reconnect on 1000-1015, and a
// server that is going away has no seat to come back to.
inline constexpr int ServerStopping = 4001;
// The server is stopping but keeps this room's image (RFC 6455's "service
// restart"): its clients reconnect to the server that comes back.
inline constexpr int ServiceRestart = 1012;
} // namespace CloseCode

namespace ErrorCode {
inline constexpr int RoomNotFound = 4212;    // join by id/name or reconnect: no such room or seat
inline constexpr int JoinRefused = 4213;     // the room logic refused the join (default code)
inline constexpr int UnknownRoomType = 4214; // create with a type the server does not host
inline constexpr int RoomIdTaken = 4215;     // create with an id that a live room already has
inline constexpr int InvalidRoomId = 4216;   // the chosen id is empty, too long or has other characters
inline constexpr int RoomFull = 4217;        // the server's per-room client bound is reached
inline constexpr int ServerFull = 4218;      // the server's connection bound is reached (never: stopping)
inline constexpr int MalformedFrame = 4400;  // bytes that do not decode: the connection is closed
inline constexpr int ProtocolViolation = 4401; // a frame that decodes but is not allowed here (a server kind, out of turn)
inline constexpr int JoinTimeout = 4408;     // no join request soon enough after the handshake
inline constexpr int SessionReplaced = 4409; // a reconnection with this seat's token took the seat over
inline constexpr int RateLimited = 4429;     // messages above the rate: refused, then closed
inline constexpr int RoomFailed = 4500;      // the room logic threw while handling a request or message
} // namespace ErrorCode

// True for the close codes after which a client should try to reconnect.
[[nodiscard]] constexpr bool IsTransportCloseCode(int code) noexcept { return code >= 1000 && code <= 1015; }

} // namespace Brindlecove::Rooms
