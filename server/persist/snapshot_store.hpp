// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/server/room_image.hpp"

#include <chrono>
#include <vector>

namespace Brindlecove::Server {

// Where a game server keeps its rooms across a restart. The room host hands
// it an image after every change (RoomImageSink::Save, on the game thread:
// a queue push, never a write) and a removal when a room ends for good; a
// restart reads the images back once, before any client can reconnect.
// One implementation writes files (FileSnapshotStore); a shared store for a
// cluster (Redis) takes the same place.
class SnapshotStore : public Rooms::RoomImageSink {
public:
    // Every room that may come back. What is damaged, of another version,
    // misnamed or older than maxAge (its seat window passed while the server
    // was down) is refused with one log line each and never read again.
    [[nodiscard]] virtual std::vector<Rooms::RoomImage> LoadAll(std::chrono::system_clock::time_point now,
                                                                std::chrono::seconds maxAge) = 0;
    // Writes what is queued, then stops taking images (a stopping server).
    virtual void Close() = 0;
};

} // namespace Brindlecove::Server
