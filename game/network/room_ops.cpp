// SPDX-License-Identifier: MIT
#include "game/network/room_ops.hpp"

#include "game/network/matchmaking_error.hpp"
#include "game/network/net_log.hpp"

#include <functional>
#include <utility>

namespace Brindlecove::Network::RoomOps {

namespace {

using Starter = std::function<void(Rooms::JoinCallback)>;

// Turns the room client's callback calls into awaitable tasks and builds the multi-step flows on
// top of them. Create, Join, JoinById and Reconnect each hand Run a starter that makes one client
// call, and Run finishes its task from the JoinResult that call delivers. Try converts a failed
// task into an Attempt value, so CreateOrJoinById and ReconnectWithRetries can choose their next
// step in ordinary code. The client is captured by reference, so it must still exist when the
// request starts.
Core::Task<RoomPtr> Run(Starter start)
{
    Core::TaskCompletionSource<RoomPtr> source;
    // The callback holds its own copy of source, not a reference to the local, so it stays valid
    // wherever the client keeps it.
    start([source](Rooms::JoinResult result) mutable {
        if (result)
            source.SetResult(std::move(result.room));
        else
            source.SetException(std::make_exception_ptr(MatchmakingError(result.error.code, result.error.message)));
    });
    co_return co_await source.GetTask();
}

} // namespace

Core::Task<RoomPtr> Create(Rooms::Client& client, std::string roomType, Rooms::Options options,
                           Rooms::SyncRootFactory factory)
{
    return Run([&client, roomType = std::move(roomType), options = std::move(options),
                factory = std::move(factory)](Rooms::JoinCallback done) mutable {
        // Moving the captures out empties the closure, so a starter is good for one call; mutable
        // is what permits these moves.
        client.Create(std::move(roomType), std::move(options), std::move(factory), std::move(done));
    });
}

Core::Task<RoomPtr> Join(Rooms::Client& client, std::string roomName, Rooms::Options options,
                         Rooms::SyncRootFactory factory)
{
    return Run([&client, roomName = std::move(roomName), options = std::move(options),
                factory = std::move(factory)](Rooms::JoinCallback done) mutable {
        client.Join(std::move(roomName), std::move(options), std::move(factory), std::move(done));
    });
}

Core::Task<RoomPtr> JoinById(Rooms::Client& client, std::string roomId, Rooms::Options options,
                             Rooms::SyncRootFactory factory)
{
    return Run([&client, roomId = std::move(roomId), options = std::move(options),
                factory = std::move(factory)](Rooms::JoinCallback done) mutable {
        client.JoinById(std::move(roomId), std::move(options), std::move(factory), std::move(done));
    });
}

Core::Task<RoomPtr> CreateOrJoinById(Rooms::Client& client, std::string roomType, Rooms::Options options,
                                     Rooms::SyncRootFactory factory)
{
    // Copied before options is moved into Create, because the join needs them afterwards. The id
    // is erased from the copy since JoinById takes it as its own argument.
    Rooms::Options joinOptions = options;
    joinOptions.erase("roomId");
    const auto id = options.find("roomId");
    // A copy of the id, as the iterator points into options and cannot be used once that is moved.
    const std::string roomId = id != options.end() ? id->second : std::string();
    // factory is passed by copy here because the join may still need it.
    Attempt created = co_await Try(Create(client, std::move(roomType), std::move(options), factory));
    if (created.room)
        co_return std::move(created.room);
    bool idTaken = false;
    // Rethrowing is how the stored exception's type and code are read. co_await is not allowed in
    // a catch handler, so only a flag leaves this block and the join runs below it.
    try {
        std::rethrow_exception(created.failure);
    } catch (const MatchmakingError& error) {
        idTaken = error.Code() == MatchmakingError::RoomIdTaken;
    } catch (...) {
    }
    // Any other failure, or a request that named no id, ends with the create's own exception.
    if (!idTaken || roomId.empty())
        std::rethrow_exception(created.failure);
    NetLog::Info("Room id taken, joining it", {{"accessCode", roomId}});
    co_return co_await JoinById(client, roomId, std::move(joinOptions), std::move(factory));
}

Core::Task<Attempt> Try(Core::Task<RoomPtr> operation)
{
    Attempt attempt;
    try {
        attempt.room = co_await operation;
    } catch (const MatchmakingError& error) {
        attempt.roomGone = error.Code() == MatchmakingError::RoomNotFound;
        attempt.failure = std::current_exception();
    } catch (...) {
        // Errors that are not a MatchmakingError are kept too, with roomGone left false, so the
        // reconnect loop treats them as worth retrying.
        attempt.failure = std::current_exception();
    }
    co_return attempt;
}

Core::Task<RoomPtr> Reconnect(Rooms::Client& client, std::string token, Rooms::SyncRootFactory factory)
{
    return Run([&client, token = std::move(token), factory = std::move(factory)](Rooms::JoinCallback done) mutable {
        client.Reconnect(std::move(token), std::move(factory), std::move(done));
    });
}

Core::Task<ReconnectOutcome> ReconnectWithRetries(const std::unique_ptr<Rooms::Client>& client, std::string token,
                                                  Rooms::SyncRootFactory factory, ReconnectPlan plan)
{
    // The window applies only with both a positive length and a clock; otherwise maxAttempts alone
    // bounds the loop.
    const bool windowed = plan.windowSeconds > 0.0 && plan.now;
    const double start = windowed ? plan.now() : 0.0;
    int reconnectionAttempts = 0;
    while (reconnectionAttempts < plan.maxAttempts) {
        // The first attempt skips this check. With windowSeconds 20, a retry at exactly 20 s still
        // runs and one at 20.5 s ends the loop.
        if (windowed && reconnectionAttempts > 0 && plan.now() - start > plan.windowSeconds) {
            NetLog::Warn("Reconnection window over", {{"reconnectionAttempts", NetLog::Text(reconnectionAttempts)}});
            break;
        }
        NetLog::Warn(plan.attemptMessage, {{"reconnectionAttempts", NetLog::Text(reconnectionAttempts)}});
        // token and factory are copied on each round, since a later attempt needs them again.
        Attempt attempt = co_await Try(Reconnect(*client, token, factory));
        if (!plan.ownerAlive())
            co_return ReconnectOutcome{ReconnectEnd::Abandoned, nullptr};
        if (!plan.stillWanted()) {
            if (attempt.room)
                attempt.room->Leave(true);
            co_return ReconnectOutcome{ReconnectEnd::Abandoned, nullptr};
        }
        if (attempt.room)
            co_return ReconnectOutcome{ReconnectEnd::Reconnected, std::move(attempt.room)};
        // A missing room is final, so the remaining attempts and the delay are skipped.
        if (attempt.roomGone) {
            NetLog::ExceptionWarn("The room is gone from the server", attempt.failure);
            co_return ReconnectOutcome{ReconnectEnd::GaveUp, nullptr, true};
        }
        NetLog::ExceptionWarn("Failed to reconnect", attempt.failure);
        co_await Core::Delay(plan.retryDelaySeconds);
        // Both answers may have changed during the delay. Without asking again, the next round
        // would dereference client after its owner is gone.
        if (!plan.ownerAlive() || !plan.stillWanted())
            co_return ReconnectOutcome{ReconnectEnd::Abandoned, nullptr};
        ++reconnectionAttempts;
    }
    // Reached when the attempts or the window run out, with roomGone still false. maxAttempts 0
    // comes straight here without a request.
    co_return ReconnectOutcome{ReconnectEnd::GaveUp, nullptr};
}

void ResendAfterReconnection(Rooms::Room& reconnected, Rooms::Room& previous)
{
    const auto [resent, lost] = reconnected.ResendAfter(previous);
    if (resent > 0)
        NetLog::Info("Resent messages the server had not received", {{"count", std::to_string(resent)}});
    if (lost > 0)
        NetLog::Warn("Messages lost in the outage (more than the kept bound)", {{"count", std::to_string(lost)}});
}

} // namespace Brindlecove::Network::RoomOps
