// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/core/sync_root.hpp"
#include "rooms/protocol/payload.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

namespace Brindlecove::Rooms {

// Every frame is one binary WebSocket message holding one MessagePack array
// whose first element is the kind (docs/protocol.md).
enum class FrameKind : std::uint8_t {
    Create = 1,
    JoinByName = 2,
    JoinById = 3,
    Reconnect = 4,
    Leave = 5,
    Message = 6,
    RequestFullState = 7,

    Joined = 20,
    FullState = 21,
    Patch = 22,
    ServerMessage = 23,
    Error = 24,
};

// Bounds a decoder applies to what a peer sends (the server's frames are
// bounded only by the client's frame size).
struct FrameLimits {
    std::size_t maxNameBytes = 64;      // room types, room ids, message names, option and member keys
    std::size_t maxTextBytes = 1024;    // option values, payload texts, error messages
    std::uint32_t maxOptions = 32;
    std::uint32_t maxMembers = 32;
    std::size_t maxStateBytes = 64u << 20;
};

// Client to server.
struct CreateFrame { std::string roomType; Options options; };
struct JoinByNameFrame { std::string roomName; Options options; };
struct JoinByIdFrame { std::string roomId; Options options; };
struct ReconnectFrame { std::string token; };
struct LeaveFrame { bool consented = true; };
struct MessageFrame { std::string name; Payload payload; };
struct RequestFullStateFrame {};
using ClientFrame = std::variant<CreateFrame, JoinByNameFrame, JoinByIdFrame, ReconnectFrame, LeaveFrame,
                                 MessageFrame, RequestFullStateFrame>;

// Server to client. State bytes are a view into the decoded buffer.
// messagesReceived: how many Message frames the server has taken from this
// seat so far, over all its connections; a reconnecting client resends what
// it sent after that many (docs/protocol.md, Reconnect).
struct JoinedFrame {
    std::string roomId;
    std::string roomType;
    std::string sessionId;
    std::string reconnectionToken;
    std::uint64_t messagesReceived = 0;
};
struct StateFrame { bool full = false; std::uint64_t sequence = 0; std::span<const std::uint8_t> bytes; };
struct ErrorFrame { int code = 0; std::string message; };
using ServerFrame = std::variant<JoinedFrame, StateFrame, MessageFrame, ErrorFrame>;

[[nodiscard]] Bytes EncodeClientFrame(const ClientFrame& frame);
[[nodiscard]] Bytes EncodeServerFrame(const ServerFrame& frame);
// The hot path of a room: one state frame, built once and shared by every seat.
[[nodiscard]] Bytes EncodeStateFrame(bool full, std::uint64_t sequence, std::span<const std::uint8_t> bytes);
[[nodiscard]] Bytes EncodeMessageFrame(FrameKind kind, std::string_view name, const Payload& payload);

// Empty for malformed bytes (wrong kind, arity, type, a bound exceeded,
// trailing bytes, a repeated key); why, when given, says what was wrong.
[[nodiscard]] std::optional<ClientFrame> DecodeClientFrame(std::span<const std::uint8_t> bytes,
                                                           const FrameLimits& limits = {}, std::string* why = nullptr);
// The kind of a frame that opens like one (an array whose first element is an
// integer), whatever follows: tells a frame sent the wrong way from garbage.
[[nodiscard]] std::optional<std::int64_t> PeekFrameKind(std::span<const std::uint8_t> bytes);
[[nodiscard]] constexpr bool IsServerFrameKind(std::int64_t kind) noexcept {
    return kind >= static_cast<int>(FrameKind::Joined) && kind <= static_cast<int>(FrameKind::Error);
}
[[nodiscard]] std::optional<ServerFrame> DecodeServerFrame(std::span<const std::uint8_t> bytes,
                                                           const FrameLimits& limits = {}, std::string* why = nullptr);

} // namespace Brindlecove::Rooms
