// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/server/room_image.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace Brindlecove::Server {

// One game room's snapshot as stored: "BCRS", the format version (u16 LE),
// the body's length (u32 LE), the body (MessagePack), then the SHA-256 of
// everything before it. docs/server.md, "Snapshots", has the body's fields.
inline constexpr std::uint16_t SnapshotFormatVersion = 1;
// A game state is a few hundred bytes (about 1 KB with every platform); a
// file far above that is not one of ours.
inline constexpr std::size_t MaxSnapshotBytes = 256 * 1024;

struct Snapshot {
    Rooms::RoomImage image;
    std::int64_t savedAtUnixMs = 0; // wall clock of the write, for the age check at start
};

// 1 to 64 of A-Z a-z 0-9 _ - (the room host's id characters): the id names a
// file, so nothing else may reach a path.
[[nodiscard]] bool IsSnapshotRoomId(std::string_view id) noexcept;

[[nodiscard]] Rooms::Bytes EncodeSnapshot(const Rooms::RoomImage& image, std::int64_t savedAtUnixMs);
// nullopt, with why, for anything but an intact snapshot of this version:
// truncated, damaged (checksum), another version, a field out of range.
[[nodiscard]] std::optional<Snapshot> DecodeSnapshot(std::span<const std::uint8_t> bytes, std::string* why);

} // namespace Brindlecove::Server
