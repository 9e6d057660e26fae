// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/protocol/payload.hpp"
#include "rooms/server/room_logic.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace Brindlecove::Rooms {

namespace Detail {
class ServerImpl;
}

// What a join-by-name matcher sees of one live room of its type.
struct RoomSummary {
    std::string roomId;
    std::size_t clients = 0;
    bool locked = false;
};

struct RoomTypeDefinition {
    std::string name;
    std::function<std::unique_ptr<RoomLogic>()> factory;
    // The id of a new room from its create options; empty picks a random id.
    // Ids are 1 to 64 characters of A-Z a-z 0-9 _ -. A generator that draws
    // random ids is asked again (up to 8 times) when its id is taken.
    std::function<std::string(const Options& options)> roomId;
    // Join by name: the id of one of the candidates, or empty for none (4212).
    // Unset: joins by this type's name always fail with 4212.
    std::function<std::string(std::span<const RoomSummary> candidates, const Options& options)> matcher;
    // Its rooms' images go to ServerSettings::images after every message, join
    // and patch, and RoomServer::Restore brings them back (RoomLogic::OnRestore).
    bool persisted = false;
};

// Counters since Start; read at any time from any thread.
struct ServerMetrics {
    std::uint64_t roomsCreated = 0, roomsDisposed = 0, roomsLive = 0;
    std::uint64_t connectionsLive = 0, clientsJoined = 0, reconnections = 0;
    std::uint64_t messagesIn = 0, messagesRefused = 0, framesMalformed = 0, connectionsDropped = 0;
    // messagesOut: named messages only; Error frames count in errorsOut.
    std::uint64_t patchesOut = 0, fullStatesOut = 0, messagesOut = 0, errorsOut = 0, bytesOut = 0;
    // Join requests refused (no such room or seat, the room said no), and
    // those refused unread because their address failed too often.
    std::uint64_t joinsFailed = 0, joinsThrottled = 0;
};

struct ServerSettings {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0; // 0: an ephemeral port, see RoomServer::Port()
    // Both set: wss (TLS). PEM files.
    std::string tlsCertificateFile;
    std::string tlsPrivateKeyFile;

    double patchRate = 20.0; // patches per second per room
    std::size_t maxInboundFrameBytes = 4096;
    // Token bucket per connection: refill rate and depth. Over it messages are
    // refused; a connection that keeps flooding is closed with 4429.
    double messagesPerSecond = 60.0;
    double messageBurst = 120.0;
    std::chrono::milliseconds joinTimeout{10000};
    std::chrono::milliseconds idleTimeout{20000};
    std::size_t maxConnections = 20000;
    // Waiting connections taken per wake-up of the accept loop beyond the
    // first. Each brings a handshake and a join into the turn that also runs
    // the rooms' reads and timers: small keeps a busy room thread's messages
    // ahead of a connect ramp; large empties the listen queue before it
    // overflows on a thread with little else to do (SYN retries cost 1 s).
    int acceptBatch = 16;
    std::size_t maxClientsPerRoom = 16;
    // Failed join requests per source address (guessing room ids or tokens):
    // a bucket of failedJoinBurst, refilled at failedJoinsPerSecond except
    // while blocked. An address that empties it has every join request
    // refused with 4429, unread, for a block of 2 s that doubles with each
    // block up to 300 s (back to 2 s after 10 minutes without a failure).
    // At most burst + rate x time look-ups: 10 + 1,440 a day. 0: no limit.
    double failedJoinsPerSecond = 1.0 / 60;
    double failedJoinBurst = 10.0;
    // Called on the I/O thread the first time an address is blocked. Optional.
    std::function<void(std::string_view address, std::chrono::seconds block)> onJoinThrottled;
    // What a seat taken over by its reconnection token is told about, once
    // per takeover: the live connection it had and the one that replaced it
    // (4409 goes to the old one).
    struct SeatTakeover {
        std::string_view roomType, roomId, sessionId;
        std::string_view oldPeer, newPeer; // "ip:port" ("[v6]:port") of each socket
    };
    // Called on the I/O thread. Optional.
    std::function<void(const SeatTakeover&)> onSeatTakenOver;
    // A client that reads slower than the room writes is dropped past this.
    std::size_t maxOutboundQueueBytes = 8u << 20;
    // Called on the I/O thread when a counter changes: name (see
    // docs/protocol.md) and delta. Optional.
    std::function<void(std::string_view counter, std::int64_t delta)> onMetric;
    // Called on the I/O thread when room logic throws; the host refuses that
    // request or drops that message and goes on. Optional.
    std::function<void(std::string_view what)> onFault;
    // Where the images of persisted room types go. Set: a stop closes their
    // clients with 1012 (service restart), which clients retry, and keeps the
    // images; unset: nothing is kept and a stop closes every client with 4001.
    std::shared_ptr<RoomImageSink> images;
};

// The room host: WebSocket server, rooms, seats, patches. Runs its I/O on one
// thread of its own between Start and Stop; every RoomLogic hook runs there.
class RoomServer {
public:
    explicit RoomServer(ServerSettings settings = {});
    ~RoomServer(); // Stop()
    RoomServer(const RoomServer&) = delete;
    RoomServer& operator=(const RoomServer&) = delete;

    // Before Start. Throws std::invalid_argument for an empty or repeated name.
    void Define(RoomTypeDefinition definition);

    // Binds and starts the I/O thread; throws std::runtime_error saying what
    // failed (address in use, unreadable certificate...).
    void Start();
    // Closes every socket with 4001 (server stopping), disposes every room, joins the thread.
    void Stop();

    [[nodiscard]] std::uint16_t Port() const noexcept;
    [[nodiscard]] bool IsTls() const noexcept;
    // "ws://127.0.0.1:port" or "wss://..." for clients of this server.
    [[nodiscard]] std::string Endpoint() const;
    [[nodiscard]] ServerMetrics Metrics() const noexcept;

    // Before or after Start: a room of a persisted type from its image, every seat held
    // for a reconnection with its old token as if its client had just dropped.
    // False, with why, when the type is unknown or not persisted, the id is
    // taken or invalid, or the room logic refuses the image.
    [[nodiscard]] bool Restore(const RoomImage& image, std::string* why = nullptr);

    // Runs fn on the I/O thread (where it may touch rooms) and waits for it.
    void RunOnIoThread(std::function<void()> fn);

private:
    std::unique_ptr<Detail::ServerImpl> _impl;
};

} // namespace Brindlecove::Rooms
