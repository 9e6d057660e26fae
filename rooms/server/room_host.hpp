// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/protocol/frames.hpp"
#include "rooms/server/room_server.hpp"
#include "rooms/server/scheduler.hpp"
#include "rooms/server/server_connection.hpp"

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace Brindlecove::Rooms::Detail {

class HostedRoom;
class RoomHost;

// The message budget of a seat. It belongs to the seat, not to a socket: a
// fresh bucket per connection let a client that reconnected after every
// flood close have 120 messages each time (about 13,000 a second on
// loopback, against a limit of 60).
struct MessageBudget {
    double tokens = 0;
    double refusedScore = 0;
    std::chrono::steady_clock::time_point lastRefill{};
    std::chrono::steady_clock::time_point lastRefusal{};
    int floodCloses = 0;                                   // recent closes for flooding
    std::chrono::steady_clock::time_point lastFloodClose{};
    std::chrono::steady_clock::time_point reconnectNotBefore{};
};

class Seat {
public:
    Seat(HostedRoom& room, std::string sessionId) : room(room), sessionId(std::move(sessionId)), client(*this) {}

    HostedRoom& room;
    const std::string sessionId;
    TokenHash secretHash{};                   // SHA-256 of the private half of the reconnection token
    ServerConnection* connection = nullptr;   // null while held or before the joiner's full state
    RoomClient client;
    bool admitted = false;                    // false until its full state has been queued
    bool closedByRoom = false;                // RoomClient::Close: the next OnLeave says consented
    bool evicted = false;                     // closed for flooding once too often: never kept
    MessageBudget budget;
    bool held = false;
    TimerId holdTimer = 0;
    std::function<void(bool)> onReconnect;
    std::vector<std::shared_ptr<const Bytes>> pending; // sent to the joiner from inside OnJoin
    std::uint64_t messagesReceived = 0;       // Message frames read from this seat's connections, told on every Joined
};

class HostedRoom {
public:
    HostedRoom(RoomHost& host, std::string id, std::string type, std::unique_ptr<RoomLogic> logic, bool persisted = false);

    RoomHost& host;
    const std::string id;
    const std::string type;
    std::unique_ptr<RoomLogic> logic;
    std::vector<std::unique_ptr<Seat>> seats;
    std::uint64_t sequence = 0;
    bool locked = false;
    bool disposing = false;
    const bool persisted;           // its type keeps images (RoomTypeDefinition::persisted)
    bool imageSaved = false;        // an image went to the sink: a dispose for good removes it
    std::uint64_t savedSequence = 0; // sequence of the last image, so a tick saves only what changed
    std::chrono::steady_clock::time_point savedAt{};
    bool nextImageFull = true;      // the sink holds no state of this room to patch
    std::vector<std::shared_ptr<const Bytes>> unsavedPatches; // sent since the last image
    struct Timer { TimerId scheduled = 0; std::chrono::nanoseconds period{0}; std::function<void()> callback; };
    std::unordered_map<TimerId, Timer> timers;
    TimerId nextTimerId = 0;
    std::size_t tickSlot = static_cast<std::size_t>(-1);  // its place in RoomHost's pending tick, if any
    std::size_t dirtySlot = static_cast<std::size_t>(-1); // its place in RoomHost's list for the next tick, if any
    bool stepping = false;          // OnStep runs at each tick (RoomLogic::WakeSteps)

    // Something of the room's may have changed: the next tick visits it.
    void Touch();
    void Wake();
    void FlushPatch();
    // The room's image to the host's sink (persisted types only).
    void SaveImage();
    void SendTo(Seat& seat, std::shared_ptr<const Bytes> frame);
    void SendMessage(Seat& seat, std::string_view name, const Payload& payload);
    void Broadcast(std::string_view name, const Payload& payload, const RoomClient* except);
    void AllowReconnection(Seat& seat, double seconds, std::function<void(bool)> done);
    void CloseSeat(Seat& seat, int code, std::string_view reason);
    void DropSeat(Seat& seat);
    void Disconnect(int code, std::string_view reason);
    TimerId AddTimer(std::chrono::nanoseconds delay, std::chrono::nanoseconds period, std::function<void()> callback);
    void ArmTimer(TimerId id, std::chrono::nanoseconds delay);
    void ClearTimer(TimerId id) noexcept;
    [[nodiscard]] Seat* FindSeat(std::string_view sessionId) const noexcept;
};

// Counters behind ServerMetrics; written on the I/O thread, read anywhere.
struct MetricCounters {
    std::atomic<std::uint64_t> roomsCreated{0}, roomsDisposed{0}, roomsLive{0};
    std::atomic<std::uint64_t> connectionsLive{0}, clientsJoined{0}, reconnections{0};
    std::atomic<std::uint64_t> messagesIn{0}, messagesRefused{0}, framesMalformed{0}, connectionsDropped{0};
    std::atomic<std::uint64_t> patchesOut{0}, fullStatesOut{0}, messagesOut{0}, errorsOut{0}, bytesOut{0};
    std::atomic<std::uint64_t> joinsFailed{0}, joinsThrottled{0};
};

// Failed join requests of one source address.
struct AddressRecord {
    double tokens = 0;
    std::chrono::steady_clock::time_point lastRefill{};
    std::chrono::steady_clock::time_point lastFailure{};
    std::chrono::steady_clock::time_point blockedUntil{};
    std::chrono::seconds block{0}; // the last block's length; the next doubles it
    bool reported = false;
};

// What an outbound frame is, for its counter.
enum class Outbound { Patch, FullState, Message, Error, Joined };

// Rooms, seats and the protocol, independent of the socket library: the
// WebSocket server feeds it connections, tests feed it fakes and a manual clock.
class RoomHost {
public:
    RoomHost(const ServerSettings& settings, Scheduler& scheduler);
    ~RoomHost();
    RoomHost(const RoomHost&) = delete;
    RoomHost& operator=(const RoomHost&) = delete;

    void Define(RoomTypeDefinition definition);
    // Starts the patch tick.
    void Start();

    // False when the connection was refused (server full); it is being closed.
    bool OnOpen(ServerConnection& connection);
    void OnFrame(ServerConnection& connection, std::span<const std::uint8_t> bytes);
    void OnClosed(ServerConnection& connection);
    // The transport refused a frame: above maxInboundFrameBytes (it closes
    // with 1009) or against RFC 6455, e.g. unmasked, RSV bits, a text frame
    // that is not UTF-8 (1002, 1007). Counted with the malformed frames.
    void OnFrameRefusedByTransport(ServerConnection& connection);

    // Closes every connection with code, disposes every room, stops the tick.
    // Clients of persisted rooms get 1012 instead, and their images stay.
    void Shutdown(int code);
    // RoomServer::Restore on the I/O thread.
    [[nodiscard]] bool Restore(const RoomImage& image, std::string* why);
    // Shuts every socket at once (after Shutdown, for peers that never answered).
    void DropAll();
    void Tick();

    [[nodiscard]] ServerMetrics Metrics() const noexcept;
    [[nodiscard]] std::size_t ConnectionCount() const noexcept { return _connections.size(); }
    [[nodiscard]] std::size_t RoomCount() const noexcept { return _rooms.size(); }
    [[nodiscard]] HostedRoom* FindRoom(std::string_view id) const noexcept;

    // Used by rooms.
    void Send(ServerConnection& connection, std::shared_ptr<const Bytes> frame, Outbound kind);
    void ScheduleDisposeIfEmpty(HostedRoom& room);
    void MarkDirty(HostedRoom& room);
    void ReleaseSeat(Seat& seat);
    void Count(std::atomic<std::uint64_t>& counter, std::string_view name, std::int64_t delta = 1);
    [[nodiscard]] Scheduler& Clock() noexcept { return _scheduler; }
    [[nodiscard]] const ServerSettings& Settings() const noexcept { return _settings; }
    [[nodiscard]] MetricCounters& Counters() noexcept { return _metrics; }
    // Runs room code; an exception is reported through onFault and turned into false.
    template <class Fn>
    bool Guard(std::string_view where, Fn&& fn);

private:
    void Refuse(ServerConnection& connection, int code, std::string_view message);
    // Refuses a join request and counts it against the peer's address.
    void RefuseJoin(ServerConnection& connection, int code, std::string_view message);
    [[nodiscard]] bool RefuseIfThrottled(ServerConnection& connection);
    void PruneAddresses(std::chrono::steady_clock::time_point now);
    void CloseForFault(ServerConnection& connection, int code, std::string_view why);
    void HandleRequest(ServerConnection& connection, ClientFrame& frame);
    void HandleJoined(ServerConnection& connection, ClientFrame& frame);
    void Create(ServerConnection& connection, CreateFrame& frame);
    void JoinByName(ServerConnection& connection, JoinByNameFrame& frame);
    void Join(ServerConnection& connection, HostedRoom& room, const Options& options);
    void Reconnect(ServerConnection& connection, const ReconnectFrame& frame);
    void Admit(ServerConnection& connection, Seat& seat);
    void Leave(ServerConnection& connection, bool consented);
    void SeatLost(Seat& seat, bool consented);
    bool TakeToken(ServerConnection& connection);
    void CloseForFlood(ServerConnection& connection, Seat& seat);
    void Dispose(HostedRoom& room);
    void ScheduleTick();
    void TickSlice();

    ServerSettings _settings;
    Scheduler& _scheduler;
    FrameLimits _limits;
    std::map<std::string, RoomTypeDefinition, std::less<>> _types;
    std::unordered_map<std::string, std::unique_ptr<HostedRoom>> _rooms;
    std::unordered_set<ServerConnection*> _connections;
    MetricCounters _metrics;
    std::unordered_map<std::string, AddressRecord> _addresses;
    TimerId _tickTimer = 0;
    TimerId _tickSlice = 0;
    std::vector<HostedRoom*> _tickPending; // rooms of this tick not patched yet; null once disposed
    // Rooms the next tick visits: touched by a hook or a timer, stepping, or
    // with a step's change not in their image yet; null once disposed. A tick
    // walks these, not every room (the walk over 5,000 idle rooms asking each
    // for changes was a tenth of the game thread).
    std::vector<HostedRoom*> _dirty;
    std::chrono::steady_clock::time_point _nextTick{};
    std::chrono::steady_clock::time_point _lastTick{}; // the clock at the last tick that started
    double _tickSeconds = 0;                           // that tick's time since the one before
    bool _running = false;
    bool _stopping = false; // Shutdown's disposes are not for good: images stay
};

} // namespace Brindlecove::Rooms::Detail
