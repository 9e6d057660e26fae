// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <memory>
#include <string>

#include "engine/core/task.hpp"
#include "rooms/client/client.hpp"

// The room client's callback operations as tasks: each finishes with the
// joined room or fails with a MatchmakingError carrying the server's code.
namespace Brindlecove::Network::RoomOps {

using RoomPtr = std::shared_ptr<Rooms::Room>;

Core::Task<RoomPtr> Create(Rooms::Client& client, std::string roomType, Rooms::Options options,
                           Rooms::SyncRootFactory factory);
Core::Task<RoomPtr> Join(Rooms::Client& client, std::string roomName, Rooms::Options options,
                         Rooms::SyncRootFactory factory);
Core::Task<RoomPtr> JoinById(Rooms::Client& client, std::string roomId, Rooms::Options options,
                             Rooms::SyncRootFactory factory);
// Creates a room of roomType with the id options["roomId"]; when another
// client's create of that id won the race (4215), joins that room by id
// instead, once. A failure of either request ends the task with it.
Core::Task<RoomPtr> CreateOrJoinById(Rooms::Client& client, std::string roomType, Rooms::Options options,
                                     Rooms::SyncRootFactory factory);
Core::Task<RoomPtr> Reconnect(Rooms::Client& client, std::string token, Rooms::SyncRootFactory factory);

// One attempt of an operation above: the room, or how it failed.
struct Attempt {
    RoomPtr room;
    std::exception_ptr failure;
    // The server said the room does not exist (MatchmakingError 4212).
    bool roomGone = false;
};

// Runs the operation to its end without letting its failure escape.
Core::Task<Attempt> Try(Core::Task<RoomPtr> operation);

// True for the close codes of a lost transport (RFC 6455, 1000-1015).
[[nodiscard]] constexpr bool IsTransportLoss(int code) noexcept { return code >= 1000 && code <= 1015; }

} // namespace Brindlecove::Network::RoomOps
