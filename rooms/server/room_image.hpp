// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/core/sync_root.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Brindlecove::Rooms {

// SHA-256 of a seat's reconnection secret. The host keeps only this, so an
// image on disk (or a memory dump) never holds a token a client could replay.
using TokenHash = std::array<std::uint8_t, 32>;

[[nodiscard]] TokenHash HashToken(std::string_view secret) noexcept;

// What a room of a persisted type needs to come back after its server
// restarts: the full state and each seat's way back in.
struct RoomImage {
    struct Seat {
        std::string sessionId;
        TokenHash tokenHash{};
        // Message frames read from the seat, told on the next Joined so the
        // client sends again exactly those the image has not seen.
        std::uint64_t messagesReceived = 0;
        // The room logic's word for the seat (a game room: the detective).
        std::string role;
    };
    std::string roomId;
    std::string roomType;
    std::uint64_t sequence = 0; // of the last patch sent
    // The state: the whole tree (SyncRoot::EncodeFull) when `full`; else the
    // patches sent to the clients since the room's previous image, in order,
    // to apply on top of it. The host encodes the whole tree only for a
    // room's first image or when the sink asks for it, so an image costs
    // the game thread a copy of what it sent anyway.
    bool full = true;
    Bytes state;
    std::vector<std::shared_ptr<const Bytes>> patches;
    std::vector<Seat> seats;    // in join order
};

// Where a room host puts the images of its persisted rooms. Called on the
// I/O thread after every change that a restart must not lose; an
// implementation returns at once (a copy and a queue push) and writes
// elsewhere.
class RoomImageSink {
public:
    virtual ~RoomImageSink() = default;
    // False: the image was not taken (patches without the state they apply
    // to, a full queue); the room's next image must be full.
    [[nodiscard]] virtual bool Save(RoomImage image) = 0;
    // The room ended for good (its seats are gone, or it was closed); a
    // stopping server keeps its images.
    virtual void Remove(const std::string& roomId) = 0;
};

} // namespace Brindlecove::Rooms
