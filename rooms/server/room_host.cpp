// SPDX-License-Identifier: MIT
#include "rooms/server/room_host.hpp"

#include "rooms/protocol/close_codes.hpp"
#include "rooms/server/random_id.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Brindlecove::Rooms::Detail {
namespace {

std::shared_ptr<const Bytes> Share(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// A close frame's reason is at most 123 bytes (RFC 6455 5.5: 125 minus the code).
std::string_view CloseReason(std::string_view reason) { return reason.substr(0, 120); }

// Codes a close frame may carry; anything else is sent as the room's default.
int SendableCloseCode(int code) {
    const bool standard = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011);
    return standard || (code >= 3000 && code <= 4999) ? code : CloseCode::RoomClosed;
}

} // namespace

template <class Fn>
bool RoomHost::Guard(std::string_view where, Fn&& fn) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        if (_settings.onFault) _settings.onFault(std::string{where} + ": " + e.what());
        return false;
    } catch (...) {
        if (_settings.onFault) _settings.onFault(std::string{where} + ": unknown exception");
        return false;
    }
}

HostedRoom::HostedRoom(RoomHost& host, std::string id, std::string type, std::unique_ptr<RoomLogic> logic)
    : host(host), id(std::move(id)), type(std::move(type)), logic(std::move(logic)) {
    this->logic->_room = this;
}

Seat* HostedRoom::FindSeat(std::string_view sessionId) const noexcept {
    for (const auto& seat : seats) {
        if (seat->sessionId == sessionId) return seat.get();
    }
    return nullptr;
}

void HostedRoom::FlushPatch() {
    auto& state = logic->State();
    if (!state.HasChanges()) return;
    const Bytes patch = state.EncodeChanges();
    ++sequence;
    const auto frame = Share(EncodeStateFrame(false, sequence, patch));
    for (const auto& seat : seats) {
        if (seat->connection) host.Send(*seat->connection, frame, true);
    }
}

void HostedRoom::SendTo(Seat& seat, std::shared_ptr<const Bytes> frame) {
    if (seat.connection) host.Send(*seat.connection, std::move(frame), false);
    else if (!seat.admitted) seat.pending.push_back(std::move(frame));
}

void HostedRoom::SendMessage(Seat& seat, std::string_view name, const Payload& payload) {
    FlushPatch();
    SendTo(seat, Share(EncodeMessageFrame(FrameKind::ServerMessage, name, payload)));
}

void HostedRoom::Broadcast(std::string_view name, const Payload& payload, const RoomClient* except) {
    FlushPatch();
    const auto frame = Share(EncodeMessageFrame(FrameKind::ServerMessage, name, payload));
    for (const auto& seat : seats) {
        if (seat->connection && &seat->client != except) host.Send(*seat->connection, frame, false);
    }
}

void HostedRoom::AllowReconnection(Seat& seat, double seconds, std::function<void(bool)> done) {
    if (seat.connection) {
        throw std::logic_error("AllowReconnection keeps a seat whose socket went away: call it from OnLeave");
    }
    if (!(seconds > 0) || disposing) return;
    host.Clock().Cancel(seat.holdTimer);
    seat.held = true;
    seat.onReconnect = std::move(done);
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    seat.holdTimer = host.Clock().After(delay, [this, s = &seat, sessionId = seat.sessionId] {
        s->holdTimer = 0;
        s->held = false;
        if (auto done = std::exchange(s->onReconnect, {})) host.Guard("reconnection window", [&] { done(false); });
        if (FindSeat(sessionId) == s && !s->connection && !s->held) host.ReleaseSeat(*s);
    });
}

void HostedRoom::CloseSeat(Seat& seat, int code, std::string_view reason) {
    if (auto* connection = seat.connection) {
        seat.closedByRoom = true;
        connection->phase = ServerConnection::Phase::Closing;
        connection->Close(SendableCloseCode(code), CloseReason(reason));
        return;
    }
    if (seat.held) {
        host.Clock().Cancel(seat.holdTimer);
        seat.holdTimer = 0;
        seat.held = false;
        const auto sessionId = seat.sessionId;
        if (auto done = std::exchange(seat.onReconnect, {})) host.Guard("reconnection window", [&] { done(false); });
        if (FindSeat(sessionId) == &seat && !seat.connection) host.ReleaseSeat(seat);
    }
}

void HostedRoom::DropSeat(Seat& seat) {
    if (auto* connection = seat.connection) {
        connection->phase = ServerConnection::Phase::Closing;
        connection->Drop();
    }
}

void HostedRoom::Disconnect(int code, std::string_view reason) {
    if (disposing) return;
    disposing = true;
    for (const auto& seat : seats) {
        if (auto* connection = std::exchange(seat->connection, nullptr)) {
            connection->seat = nullptr;
            connection->phase = ServerConnection::Phase::Closing;
            connection->Close(SendableCloseCode(code), CloseReason(reason));
        }
        host.Clock().Cancel(std::exchange(seat->holdTimer, 0));
        seat->held = false;
    }
    host.ScheduleDisposeIfEmpty(*this);
}

TimerId HostedRoom::AddTimer(std::chrono::nanoseconds delay, std::chrono::nanoseconds period, std::function<void()> callback) {
    const auto id = ++nextTimerId;
    timers.emplace(id, Timer{0, period, std::move(callback)});
    ArmTimer(id, delay);
    return id;
}

void HostedRoom::ArmTimer(TimerId id, std::chrono::nanoseconds delay) {
    auto it = timers.find(id);
    if (it == timers.end()) return;
    it->second.scheduled = host.Clock().After(delay, [this, id] {
        auto found = timers.find(id);
        if (found == timers.end() || disposing) return;
        auto callback = found->second.callback; // the callback may clear its own timer
        if (found->second.period.count() > 0) ArmTimer(id, found->second.period);
        else timers.erase(found);
        host.Guard("room timer", callback);
    });
}

void HostedRoom::ClearTimer(TimerId id) noexcept {
    auto it = timers.find(id);
    if (it == timers.end()) return;
    host.Clock().Cancel(it->second.scheduled);
    timers.erase(it);
}

RoomHost::RoomHost(const ServerSettings& settings, Scheduler& scheduler) : _settings(settings), _scheduler(scheduler) {}

RoomHost::~RoomHost() {
    // The transport is gone by now: forget its connections, still dispose the rooms.
    _connections.clear();
    Shutdown(CloseCode::GoingAway);
}

void RoomHost::Define(RoomTypeDefinition definition) {
    if (definition.name.empty() || definition.name.size() > _limits.maxNameBytes) {
        throw std::invalid_argument("RoomServer::Define: a room type needs a name of 1 to 64 bytes");
    }
    if (!definition.factory) throw std::invalid_argument("RoomServer::Define: room type '" + definition.name + "' has no factory");
    auto name = definition.name;
    if (!_types.emplace(name, std::move(definition)).second) {
        throw std::invalid_argument("RoomServer::Define: room type '" + name + "' is defined twice");
    }
}

void RoomHost::Start() {
    _running = true;
    _nextTick = _scheduler.Now();
    ScheduleTick();
}

void RoomHost::ScheduleTick() {
    if (!_running || !(_settings.patchRate > 0)) return;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / _settings.patchRate));
    const auto now = _scheduler.Now();
    _nextTick += period;
    // After a stall, tick from now on rather than firing the missed ticks in a burst.
    if (_nextTick < now) _nextTick = now + period;
    _tickTimer = _scheduler.After(_nextTick - now, [this] {
        _tickTimer = 0;
        Tick();
        ScheduleTick();
    });
}

void RoomHost::Tick() {
    // Still slicing the last tick (an overloaded server): let it finish first.
    if (_tickSlice != 0) return;
    if (_tickPending.empty()) {
        // Pointers, not ids: copying and looking up 8,000 ids 20 times a
        // second was a tenth of the game thread; Dispose clears its slot.
        _tickPending.reserve(_rooms.size());
        for (const auto& [id, room] : _rooms) {
            room->tickSlot = _tickPending.size();
            _tickPending.push_back(room.get());
        }
    }
    TickSlice();
}

void RoomHost::TickSlice() {
    // A tick of thousands of rooms is thousands of socket writes (about 14 us
    // each on loopback): done in one go it would hold every message that
    // arrives meanwhile for tens of milliseconds. Slices let reads in between.
    constexpr std::size_t sliceRooms = 64;
    std::size_t done = 0;
    while (!_tickPending.empty() && done < sliceRooms) {
        auto* room = _tickPending.back();
        _tickPending.pop_back();
        if (!room) continue;
        room->tickSlot = static_cast<std::size_t>(-1);
        if (room->disposing) continue;
        Guard("patch", [&] { room->FlushPatch(); });
        ++done;
    }
    if (!_tickPending.empty() && _running) {
        _tickSlice = _scheduler.After(std::chrono::nanoseconds{0}, [this] {
            _tickSlice = 0;
            TickSlice();
        });
    }
}

void RoomHost::Count(std::atomic<std::uint64_t>& counter, std::string_view name, std::int64_t delta) {
    counter.fetch_add(static_cast<std::uint64_t>(delta), std::memory_order_relaxed);
    if (_settings.onMetric) _settings.onMetric(name, delta);
}

ServerMetrics RoomHost::Metrics() const noexcept {
    const auto get = [](const std::atomic<std::uint64_t>& c) { return c.load(std::memory_order_relaxed); };
    ServerMetrics m;
    m.roomsCreated = get(_metrics.roomsCreated);
    m.roomsDisposed = get(_metrics.roomsDisposed);
    m.roomsLive = get(_metrics.roomsLive);
    m.connectionsLive = get(_metrics.connectionsLive);
    m.clientsJoined = get(_metrics.clientsJoined);
    m.reconnections = get(_metrics.reconnections);
    m.messagesIn = get(_metrics.messagesIn);
    m.messagesRefused = get(_metrics.messagesRefused);
    m.framesMalformed = get(_metrics.framesMalformed);
    m.connectionsDropped = get(_metrics.connectionsDropped);
    m.patchesOut = get(_metrics.patchesOut);
    m.fullStatesOut = get(_metrics.fullStatesOut);
    m.messagesOut = get(_metrics.messagesOut);
    m.bytesOut = get(_metrics.bytesOut);
    return m;
}

HostedRoom* RoomHost::FindRoom(std::string_view id) const noexcept {
    auto it = _rooms.find(std::string{id});
    return it == _rooms.end() ? nullptr : it->second.get();
}

void RoomHost::Send(ServerConnection& connection, std::shared_ptr<const Bytes> frame, bool isPatch, bool isFull) {
    if (connection.phase == ServerConnection::Phase::Closing && !connection.seat) return;
    if (connection.QueuedBytes() + frame->size() > _settings.maxOutboundQueueBytes) {
        // A reader this slow would only fall further behind; it can come back
        // with its token and start again from a full state.
        Count(_metrics.connectionsDropped, "connectionsDropped");
        connection.phase = ServerConnection::Phase::Closing;
        connection.Drop();
        return;
    }
    Count(_metrics.bytesOut, "bytesOut", static_cast<std::int64_t>(frame->size()));
    if (isPatch) Count(_metrics.patchesOut, "patchesOut");
    else if (isFull) Count(_metrics.fullStatesOut, "fullStatesOut");
    else Count(_metrics.messagesOut, "messagesOut");
    connection.SendFrame(std::move(frame));
}

bool RoomHost::OnOpen(ServerConnection& connection) {
    _connections.insert(&connection);
    Count(_metrics.connectionsLive, "connectionsLive");
    const auto now = _scheduler.Now();
    connection.tokens = _settings.messageBurst;
    connection.lastRefill = now;
    connection.lastRefusal = now;
    if (!_running || _connections.size() > _settings.maxConnections) {
        Refuse(connection, ErrorCode::ServerFull, _running ? "server is full" : "server is stopping");
        return false;
    }
    connection.joinTimer = _scheduler.After(_settings.joinTimeout, [this, c = &connection] {
        c->joinTimer = 0;
        if (c->phase == ServerConnection::Phase::AwaitingRequest) {
            CloseForFault(*c, ErrorCode::JoinTimeout, "no join request in time");
        }
    });
    return true;
}

void RoomHost::OnOversizedFrame(ServerConnection& connection) {
    (void)connection;
    Count(_metrics.framesMalformed, "framesMalformed");
}

void RoomHost::Refuse(ServerConnection& connection, int code, std::string_view message) {
    Send(connection, Share(EncodeServerFrame(ErrorFrame{code, std::string{message}})), false);
    connection.phase = ServerConnection::Phase::Closing;
    connection.Close(SendableCloseCode(code), CloseReason(message));
}

void RoomHost::CloseForFault(ServerConnection& connection, int code, std::string_view why) {
    Refuse(connection, code, why);
}

void RoomHost::OnFrame(ServerConnection& connection, std::span<const std::uint8_t> bytes) {
    if (connection.phase == ServerConnection::Phase::Closing) return;
    std::string why;
    auto frame = DecodeClientFrame(bytes, _limits, &why);
    if (!frame) {
        Count(_metrics.framesMalformed, "framesMalformed");
        CloseForFault(connection, ErrorCode::MalformedFrame, "malformed frame: " + why);
        return;
    }
    if (connection.phase == ServerConnection::Phase::AwaitingRequest) HandleRequest(connection, *frame);
    else HandleJoined(connection, *frame);
}

void RoomHost::HandleRequest(ServerConnection& connection, ClientFrame& frame) {
    if (auto* create = std::get_if<CreateFrame>(&frame)) return Create(connection, *create);
    if (auto* byName = std::get_if<JoinByNameFrame>(&frame)) return JoinByName(connection, *byName);
    if (auto* byId = std::get_if<JoinByIdFrame>(&frame)) {
        auto* room = FindRoom(byId->roomId);
        if (!room || room->disposing) return Refuse(connection, ErrorCode::RoomNotFound, "room not found");
        return Join(connection, *room, byId->options);
    }
    if (auto* reconnect = std::get_if<ReconnectFrame>(&frame)) return Reconnect(connection, *reconnect);
    CloseForFault(connection, ErrorCode::ProtocolViolation, "join a room first");
}

void RoomHost::HandleJoined(ServerConnection& connection, ClientFrame& frame) {
    if (auto* message = std::get_if<MessageFrame>(&frame)) {
        // Counted before the rate limit: a refused message was received all the same and is not to come again.
        if (connection.seat) ++connection.seat->messagesReceived;
        if (!TakeToken(connection)) return;
        Count(_metrics.messagesIn, "messagesIn");
        auto* seat = connection.seat;
        if (!seat || seat->room.disposing) return;
        auto& room = seat->room;
        const bool handled = Guard("OnMessage " + message->name, [&] { room.logic->OnMessage(seat->client, message->name, message->payload); });
        if (!handled && connection.phase == ServerConnection::Phase::Joined) {
            Send(connection, Share(EncodeServerFrame(ErrorFrame{ErrorCode::RoomFailed, "the room failed to handle " + message->name})), false);
        }
        return;
    }
    if (std::holds_alternative<RequestFullStateFrame>(frame)) {
        if (!TakeToken(connection)) return;
        auto* seat = connection.seat;
        if (!seat || seat->room.disposing) return;
        auto& room = seat->room;
        room.FlushPatch();
        Send(connection, Share(EncodeStateFrame(true, room.sequence, room.logic->State().EncodeFull())), false, true);
        return;
    }
    if (auto* leave = std::get_if<LeaveFrame>(&frame)) return Leave(connection, leave->consented);
    CloseForFault(connection, ErrorCode::ProtocolViolation, "already in a room");
}

bool RoomHost::TakeToken(ServerConnection& connection) {
    const double rate = _settings.messagesPerSecond;
    if (!(rate > 0)) return true;
    const auto now = _scheduler.Now();
    const double elapsed = std::chrono::duration<double>(now - connection.lastRefill).count();
    connection.tokens = std::min(_settings.messageBurst, connection.tokens + elapsed * rate);
    connection.lastRefill = now;
    if (connection.tokens >= 1.0) {
        connection.tokens -= 1.0;
        return true;
    }
    Count(_metrics.messagesRefused, "messagesRefused");
    // The refusal score drains at the allowed rate: a client a little over
    // the rate only loses its excess, a flood fills it and is closed.
    const double sinceRefusal = std::chrono::duration<double>(now - connection.lastRefusal).count();
    connection.refusedScore = std::max(0.0, connection.refusedScore - sinceRefusal * rate);
    connection.lastRefusal = now;
    if (connection.refusedScore == 0.0) {
        Send(connection, Share(EncodeServerFrame(ErrorFrame{ErrorCode::RateLimited, "too many messages: refused until the rate falls"})), false);
    }
    connection.refusedScore += 1.0;
    if (connection.refusedScore > _settings.messageBurst) {
        CloseForFault(connection, ErrorCode::RateLimited, "message flood");
    }
    return false;
}

void RoomHost::Create(ServerConnection& connection, CreateFrame& frame) {
    auto type = _types.find(frame.roomType);
    if (type == _types.end()) return Refuse(connection, ErrorCode::UnknownRoomType, "no room type '" + frame.roomType + "'");
    const auto& definition = type->second;

    std::string id, previous;
    for (int attempt = 0; attempt < 8 && id.empty(); ++attempt) {
        std::string candidate;
        if (definition.roomId && !Guard("room id", [&] { candidate = definition.roomId(frame.options); })) {
            return Refuse(connection, ErrorCode::RoomFailed, "room id could not be chosen");
        }
        if (candidate.empty()) candidate = RandomId(12);
        if (!IsValidRoomId(candidate)) return Refuse(connection, ErrorCode::InvalidRoomId, "invalid room id");
        if (!FindRoom(candidate)) id = std::move(candidate);
        else if (candidate == previous) break;
        else previous = std::move(candidate);
    }
    if (id.empty()) return Refuse(connection, ErrorCode::RoomIdTaken, "room id in use");

    std::unique_ptr<RoomLogic> logic;
    if (!Guard("room factory", [&] { logic = definition.factory(); }) || !logic) {
        return Refuse(connection, ErrorCode::RoomFailed, "room could not be made");
    }
    auto owned = std::make_unique<HostedRoom>(*this, id, definition.name, std::move(logic));
    auto& room = *owned;
    _rooms.emplace(id, std::move(owned));
    Count(_metrics.roomsCreated, "roomsCreated");
    Count(_metrics.roomsLive, "roomsLive");
    if (!Guard("OnCreate", [&] { room.logic->OnCreate(frame.options); })) {
        room.disposing = true;
        ScheduleDisposeIfEmpty(room);
        return Refuse(connection, ErrorCode::RoomFailed, "room failed to start");
    }
    Join(connection, room, frame.options);
}

void RoomHost::JoinByName(ServerConnection& connection, JoinByNameFrame& frame) {
    auto type = _types.find(frame.roomName);
    if (type == _types.end() || !type->second.matcher) {
        return Refuse(connection, ErrorCode::RoomNotFound, "no room matches '" + frame.roomName + "'");
    }
    std::vector<RoomSummary> candidates;
    for (const auto& [id, room] : _rooms) {
        if (room->type == frame.roomName && !room->disposing && !room->locked) {
            candidates.push_back({id, room->seats.size(), room->locked});
        }
    }
    std::string picked;
    if (!Guard("matcher", [&] { picked = type->second.matcher(candidates, frame.options); })) {
        return Refuse(connection, ErrorCode::RoomFailed, "room matcher failed");
    }
    const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const RoomSummary& s) { return s.roomId == picked; });
    auto* room = known ? FindRoom(picked) : nullptr;
    if (!room) return Refuse(connection, ErrorCode::RoomNotFound, "no room matches '" + frame.roomName + "'");
    Join(connection, *room, frame.options);
}

void RoomHost::Join(ServerConnection& connection, HostedRoom& room, const Options& options) {
    if (room.disposing) return Refuse(connection, ErrorCode::RoomNotFound, "room not found");
    if (room.seats.size() >= _settings.maxClientsPerRoom) return Refuse(connection, ErrorCode::RoomFull, "room is full");
    auto seat = std::make_unique<Seat>(room, RandomId());
    JoinDecision decision;
    if (!Guard("OnJoin", [&] { decision = room.logic->OnJoin(seat->client, options); })) {
        decision = JoinDecision::Refuse("room failed to admit the client", ErrorCode::RoomFailed);
    }
    if (room.disposing) decision = JoinDecision::Refuse("room not found", ErrorCode::RoomNotFound);
    if (!decision.accepted) {
        Refuse(connection, decision.code, decision.message);
        ScheduleDisposeIfEmpty(room);
        return;
    }
    auto& admitted = *seat;
    room.seats.push_back(std::move(seat));
    Count(_metrics.clientsJoined, "clientsJoined");
    Admit(connection, admitted);
}

void RoomHost::Admit(ServerConnection& connection, Seat& seat) {
    auto& room = seat.room;
    _scheduler.Cancel(std::exchange(connection.joinTimer, 0));
    seat.secret = RandomId();
    // Whatever changed before this join (in OnJoin, or while nobody was
    // connected) goes to the others first; the joiner gets it in its full state.
    room.FlushPatch();
    seat.connection = &connection;
    seat.admitted = true;
    connection.seat = &seat;
    connection.phase = ServerConnection::Phase::Joined;
    Send(connection, Share(EncodeServerFrame(JoinedFrame{room.id, room.type, seat.sessionId, room.id + ":" + seat.secret, seat.messagesReceived})), false);
    Send(connection, Share(EncodeStateFrame(true, room.sequence, room.logic->State().EncodeFull())), false, true);
    for (auto& frame : std::exchange(seat.pending, {})) Send(connection, std::move(frame), false);
}

void RoomHost::Reconnect(ServerConnection& connection, const ReconnectFrame& frame) {
    const auto colon = frame.token.rfind(':');
    if (colon == std::string::npos) return Refuse(connection, ErrorCode::RoomNotFound, "unknown reconnection token");
    const std::string_view token{frame.token};
    auto* room = FindRoom(token.substr(0, colon));
    if (!room || room->disposing) return Refuse(connection, ErrorCode::RoomNotFound, "room not found");
    const auto secret = token.substr(colon + 1);
    Seat* seat = nullptr;
    for (const auto& candidate : room->seats) {
        if (candidate->admitted && ConstantTimeEquals(candidate->secret, secret)) seat = candidate.get();
    }
    if (!seat) return Refuse(connection, ErrorCode::RoomNotFound, "seat not found");

    if (auto* stale = std::exchange(seat->connection, nullptr)) {
        // One live socket per seat: the newer connection wins.
        stale->seat = nullptr;
        Refuse(*stale, ErrorCode::SessionReplaced, "replaced by a newer connection");
    }
    std::function<void(bool)> done;
    if (seat->held) {
        _scheduler.Cancel(std::exchange(seat->holdTimer, 0));
        seat->held = false;
        done = std::exchange(seat->onReconnect, {});
    }
    Count(_metrics.reconnections, "reconnections");
    Admit(connection, *seat);
    if (done) Guard("reconnection", [&] { done(true); });
}

void RoomHost::Leave(ServerConnection& connection, bool consented) {
    auto* seat = std::exchange(connection.seat, nullptr);
    connection.phase = ServerConnection::Phase::Closing;
    connection.Close(CloseCode::Normal, "left");
    if (seat) {
        seat->connection = nullptr;
        SeatLost(*seat, consented);
    }
}

void RoomHost::OnClosed(ServerConnection& connection) {
    if (!_connections.erase(&connection)) return;
    Count(_metrics.connectionsLive, "connectionsLive", -1);
    _scheduler.Cancel(std::exchange(connection.joinTimer, 0));
    connection.phase = ServerConnection::Phase::Closing;
    if (auto* seat = std::exchange(connection.seat, nullptr)) {
        seat->connection = nullptr;
        SeatLost(*seat, std::exchange(seat->closedByRoom, false));
    }
}

void RoomHost::SeatLost(Seat& seat, bool consented) {
    auto& room = seat.room;
    if (room.disposing) return;
    const auto sessionId = seat.sessionId;
    Guard("OnLeave", [&] { room.logic->OnLeave(seat.client, consented); });
    if (room.FindSeat(sessionId) == &seat && !seat.held && !seat.connection) ReleaseSeat(seat);
}

void RoomHost::ReleaseSeat(Seat& seat) {
    auto& room = seat.room;
    _scheduler.Cancel(std::exchange(seat.holdTimer, 0));
    if (seat.connection) seat.connection->seat = nullptr;
    std::erase_if(room.seats, [&](const std::unique_ptr<Seat>& s) { return s.get() == &seat; });
    ScheduleDisposeIfEmpty(room);
}

void RoomHost::ScheduleDisposeIfEmpty(HostedRoom& room) {
    if (!room.disposing && !room.seats.empty()) return;
    // Deferred: this may run inside one of the room's own hooks.
    _scheduler.After(std::chrono::nanoseconds{0}, [this, id = room.id, expected = &room] {
        auto* found = FindRoom(id);
        if (found == expected && (found->disposing || found->seats.empty())) Dispose(*found);
    });
}

void RoomHost::Dispose(HostedRoom& room) {
    room.disposing = true;
    for (const auto& seat : room.seats) {
        _scheduler.Cancel(std::exchange(seat->holdTimer, 0));
        if (auto* connection = std::exchange(seat->connection, nullptr)) connection->seat = nullptr;
    }
    for (const auto& [id, timer] : room.timers) _scheduler.Cancel(timer.scheduled);
    room.timers.clear();
    Guard("OnDispose", [&] { room.logic->OnDispose(); });
    for (const auto& [id, timer] : room.timers) _scheduler.Cancel(timer.scheduled);
    if (room.tickSlot < _tickPending.size() && _tickPending[room.tickSlot] == &room) _tickPending[room.tickSlot] = nullptr;
    Count(_metrics.roomsDisposed, "roomsDisposed");
    Count(_metrics.roomsLive, "roomsLive", -1);
    _rooms.erase(room.id);
}

void RoomHost::DropAll() {
    for (auto* connection : std::vector<ServerConnection*>(_connections.begin(), _connections.end())) connection->Drop();
}

void RoomHost::Shutdown(int code) {
    _running = false;
    _scheduler.Cancel(std::exchange(_tickTimer, 0));
    _scheduler.Cancel(std::exchange(_tickSlice, 0));
    _tickPending.clear();
    for (auto* connection : std::vector<ServerConnection*>(_connections.begin(), _connections.end())) {
        connection->seat = nullptr;
        if (connection->phase != ServerConnection::Phase::Closing) {
            connection->phase = ServerConnection::Phase::Closing;
            connection->Close(code, "server stopping");
        }
    }
    std::vector<HostedRoom*> rooms;
    for (const auto& [id, room] : _rooms) rooms.push_back(room.get());
    for (auto* room : rooms) Dispose(*room);
}

} // namespace Brindlecove::Rooms::Detail
