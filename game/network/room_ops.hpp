// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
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

// How a room client gets its room back after the transport dropped.
struct ReconnectPlan {
    int maxAttempts = 0;
    double retryDelaySeconds = 0.0;
    // Logged as a warning with the field reconnectionAttempts before each attempt.
    std::string attemptMessage;
    // False once the client's owner is gone: the loop touches nothing more.
    std::function<bool()> ownerAlive;
    // False once the room was left on purpose while the loop ran.
    std::function<bool()> stillWanted;
    // With a window above 0: no attempt starts later than windowSeconds after
    // the first (the server keeps the seat that long), measured by now().
    double windowSeconds = 0.0;
    std::function<double()> now;
};

enum class ReconnectEnd : int {
    Reconnected, // `room` holds the new room
    GaveUp,      // every attempt failed, or the room no longer exists (4212)
    Abandoned,   // the owner went away or left on purpose meanwhile
};

struct ReconnectOutcome {
    ReconnectEnd end = ReconnectEnd::GaveUp;
    RoomPtr room;
    // GaveUp because the server answered that the room or seat is gone (4212),
    // not because it could not be reached.
    bool roomGone = false;
};

// Reconnects with `token` on whatever client `client` holds at each attempt,
// waiting retryDelaySeconds after each failure ("Failed to reconnect"). A room
// won after the room was left on purpose is left again with consent.
Core::Task<ReconnectOutcome> ReconnectWithRetries(const std::unique_ptr<Rooms::Client>& client, std::string token,
                                                  Rooms::SyncRootFactory factory, ReconnectPlan plan);

// Sends into `reconnected`, in order, what `previous` (the same seat before
// the loss) sent and the server never read; logs how many, and how many were
// past the room's bound and are lost.
void ResendAfterReconnection(Rooms::Room& reconnected, Rooms::Room& previous);

// True for the close codes of a lost transport (RFC 6455, 1000-1015).
[[nodiscard]] constexpr bool IsTransportLoss(int code) noexcept { return code >= 1000 && code <= 1015; }

} // namespace Brindlecove::Network::RoomOps
