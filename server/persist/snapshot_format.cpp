// SPDX-License-Identifier: MIT
#include "server/persist/snapshot_format.hpp"

#include "rooms/protocol/msgpack.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace Brindlecove::Server {
namespace {

// Turns a room image into the bytes of one snapshot file and back. EncodeSnapshot writes a fixed
// header (magic, version, body length), a MessagePack body and a checksum over both.
// DecodeSnapshot checks size, magic, version, length and checksum in that order and parses the
// body only after them; a refusal gives nullopt and a reason. Both sides must agree on the order
// and number of fields, so a change to the layout needs changes in both and a new
// SnapshotFormatVersion.
constexpr std::array<std::uint8_t, 4> Magic{'B', 'C', 'R', 'S'};
constexpr std::size_t HeaderBytes = 4 + 2 + 4;
constexpr std::size_t ChecksumBytes = 32;
constexpr std::size_t MaxSeats = 16;    // the room host's per-room bound
constexpr std::size_t MaxTextBytes = 64; // session ids, types, roles: the protocol's name bound
constexpr std::size_t BodyFields = 6;
constexpr std::size_t SeatFields = 4;

// Lets each check refuse in one statement; a caller that does not want the reason may pass null.
std::optional<Snapshot> Refuse(std::string* why, const char* reason)
{
    if (why) *why = reason;
    return std::nullopt;
}

Rooms::TokenHash Checksum(std::span<const std::uint8_t> bytes)
{
    return Rooms::HashToken(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace

// The id becomes a file name, so dots and slashes are out: it can neither name another folder nor
// contain an ending such as ".room". Empty ids and ids over 64 characters fail too.
bool IsSnapshotRoomId(std::string_view id) noexcept
{
    if (id.empty() || id.size() > MaxTextBytes) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

Rooms::Bytes EncodeSnapshot(const Rooms::RoomImage& image, std::int64_t savedAtUnixMs)
{
    Rooms::Bytes body;
    Rooms::MsgPackWriter w(body);
    w.ArrayHeader(BodyFields);
    w.Str(image.roomId);
    w.Str(image.roomType);
    w.Uint(image.sequence);
    w.Int(savedAtUnixMs);
    w.Bin(image.state);
    w.ArrayHeader(static_cast<std::uint32_t>(image.seats.size()));
    for (const auto& seat : image.seats) {
        w.ArrayHeader(SeatFields);
        w.Str(seat.sessionId);
        w.Bin(seat.tokenHash);
        w.Uint(seat.messagesReceived);
        w.Str(seat.role);
    }

    Rooms::Bytes out(Magic.begin(), Magic.end());
    // Low byte first by explicit shifts, so the file is the same whatever the byte order of the
    // machine.
    out.push_back(static_cast<std::uint8_t>(SnapshotFormatVersion & 0xff));
    out.push_back(static_cast<std::uint8_t>(SnapshotFormatVersion >> 8));
    const auto length = static_cast<std::uint32_t>(body.size());
    // A body of 300 bytes (0x012C) gives 2C 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), body.begin(), body.end());
    // Taken before it is appended, so it covers the header and the body but not itself.
    const auto checksum = Checksum(out);
    out.insert(out.end(), checksum.begin(), checksum.end());
    return out;
}

std::optional<Snapshot> DecodeSnapshot(std::span<const std::uint8_t> bytes, std::string* why)
{
    if (bytes.size() > MaxSnapshotBytes) return Refuse(why, "too large");
    // At least 10 + 32 = 42 bytes, which keeps the fixed header reads below within range.
    if (bytes.size() < HeaderBytes + ChecksumBytes) return Refuse(why, "truncated");
    if (!std::equal(Magic.begin(), Magic.end(), bytes.begin())) return Refuse(why, "not a room snapshot");
    const auto version = static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8));
    // Before the checksum: a snapshot of another version may sum its bytes another way.
    if (version != SnapshotFormatVersion) return Refuse(why, "another format version");
    std::uint32_t length = 0;
    for (int i = 0; i < 4; ++i) length |= static_cast<std::uint32_t>(bytes[6 + static_cast<std::size_t>(i)]) << (8 * i);
    // The size must match exactly: a body of 100 bytes needs a file of 142. Extra bytes at the end
    // are refused under the same reason as missing ones.
    if (bytes.size() != HeaderBytes + length + ChecksumBytes) return Refuse(why, "truncated");
    const auto summed = bytes.first(HeaderBytes + length);
    const auto checksum = Checksum(summed);
    if (!std::equal(checksum.begin(), checksum.end(), bytes.begin() + static_cast<std::ptrdiff_t>(summed.size()))) {
        return Refuse(why, "checksum mismatch");
    }

    Rooms::MsgPackReader r(bytes.subspan(HeaderBytes, length));
    Snapshot out;
    auto& image = out.image;
    // Read in the order EncodeSnapshot writes them. The results are tested together below, before
    // any of them is used.
    const auto fields = r.ArrayHeader(BodyFields);
    const auto roomId = r.Str(MaxTextBytes);
    const auto roomType = r.Str(MaxTextBytes);
    const auto sequence = r.Uint();
    const auto savedAt = r.Int();
    const auto state = r.Bin(MaxSnapshotBytes);
    const auto seats = r.ArrayHeader(MaxSeats);
    if (!fields || *fields != BodyFields || !roomId || !roomType || !sequence || !savedAt || !state || !seats) {
        return Refuse(why, "bad body");
    }
    // The same rule Save applies, so an id that could not have been saved is not restored either.
    if (!IsSnapshotRoomId(*roomId)) return Refuse(why, "bad room id");
    image.roomId = *roomId;
    image.roomType = *roomType;
    image.sequence = *sequence;
    image.state.assign(state->begin(), state->end());
    out.savedAtUnixMs = *savedAt;
    for (std::uint32_t i = 0; i < *seats; ++i) {
        const auto seatFields = r.ArrayHeader(SeatFields);
        const auto sessionId = r.Str(MaxTextBytes);
        const auto hash = r.Bin(ChecksumBytes);
        const auto received = r.Uint();
        const auto role = r.Str(MaxTextBytes);
        // The hash must have exactly 32 bytes because it is copied whole into a fixed array below.
        // An empty role is accepted, an empty session id is not.
        if (!seatFields || *seatFields != SeatFields || !sessionId || sessionId->empty() || !hash ||
            hash->size() != ChecksumBytes || !received || !role) {
            return Refuse(why, "bad seat");
        }
        Rooms::RoomImage::Seat seat{std::string(*sessionId), {}, *received, std::string(*role)};
        std::copy(hash->begin(), hash->end(), seat.tokenHash.begin());
        image.seats.push_back(std::move(seat));
    }
    // A matching checksum only shows that the bytes are unchanged; values left over after the last
    // seat still make the body wrong.
    if (r.Failed() || !r.AtEnd()) return Refuse(why, "bad body");
    return out;
}

} // namespace Brindlecove::Server
