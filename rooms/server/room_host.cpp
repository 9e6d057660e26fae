// SPDX-License-Identifier: MIT
#include "rooms/server/room_host.hpp"

#include "rooms/protocol/close_codes.hpp"
#include "rooms/server/random_id.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace Brindlecove::Rooms::Detail {
namespace {

// A token bucket: `rate` tokens a second up to `burst`, counted from `last`.
void Refill(double& tokens, std::chrono::steady_clock::time_point& last, double burst, double rate,
            std::chrono::steady_clock::time_point now) {
    // A `now` before `last` adds nothing instead of draining the bucket. With a rate of 2 and a
    // burst of 5, 1.5 s add 3 tokens, and a bucket already holding 4 stops at 5.
    const double elapsed = std::max(0.0, std::chrono::duration<double>(now - last).count());
    tokens = std::min(burst, tokens + elapsed * rate);
    last = now;
}

// The frame is immutable once shared, so one encoding can sit in the send queues of many
// connections without a copy for each.
std::shared_ptr<const Bytes> Share(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

// A close frame's reason is at most 123 bytes (RFC 6455 5.5: 125 minus the code).
std::string_view CloseReason(std::string_view reason) { return reason.substr(0, 120); }

// Codes a close frame may carry; anything else is sent as the room's default.
int SendableCloseCode(int code) {
    // RFC 6455 reserves 1004 to 1006 and forbids 1005 and 1006 in a close frame, hence the gap.
    // 1008 and 4001 pass unchanged, while 1006, 1012 or 5000 become RoomClosed.
    const bool standard = (code >= 1000 && code <= 1003) || (code >= 1007 && code <= 1011);
    return standard || (code >= 3000 && code <= 4999) ? code : CloseCode::RoomClosed;
}

} // namespace

// Runs a hook or callback so that its exception ends here, is reported through onFault and becomes
// a false return, instead of unwinding through the host's own bookkeeping. True means only that
// `fn` did not throw: a hook's own answer travels through a variable the lambda captures, which
// keeps its initial value if the hook throws before assigning it.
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

HostedRoom::HostedRoom(RoomHost& host, std::string id, std::string type, std::unique_ptr<RoomLogic> logic, bool persisted)
    : host(host), id(std::move(id)), type(std::move(type)), logic(std::move(logic)), persisted(persisted) {
    // The parameter `logic` hides the member and has been moved from by now, so `this->` is
    // required. The logic must not be null; Create and Restore check that before they build the
    // room.
    this->logic->_room = this;
}

// Returns null for an unknown session. Callers also use it after running a hook, with a session id
// copied beforehand: if the result is not the seat they held, that seat was released and must not
// be touched.
Seat* HostedRoom::FindSeat(std::string_view sessionId) const noexcept {
    for (const auto& seat : seats) {
        if (seat->sessionId == sessionId) return seat.get();
    }
    return nullptr;
}

// Sends the pending state changes as one patch to the connected seats. Without changes it does
// nothing, so the sequence number rises by one per patch sent out and not per tick. Seats without
// a socket are passed over; Admit gives them a full state when they come back.
void HostedRoom::FlushPatch() {
    auto& state = logic->State();
    if (!state.HasChanges()) return;
    Bytes patch = state.EncodeChanges();
    ++sequence;
    const auto frame = Share(EncodeStateFrame(false, sequence, patch));
    for (const auto& seat : seats) {
        if (seat->connection) host.Send(*seat->connection, frame, Outbound::Patch);
    }
    // Patches are collected only while the next image can build on the previous one. When a full
    // state is due anyway, it already contains what they would add.
    if (persisted && !nextImageFull && host.Settings().images) unsavedPatches.push_back(Share(std::move(patch)));
}

// Hands the sink either the full state or the patches since the last image, together with the
// admitted seats. It does nothing for a room that is not persisted or is being disposed of, so a
// last image has to be taken before `disposing` is set.
void HostedRoom::SaveImage() {
    const auto& sink = host.Settings().images;
    if (!persisted || !sink || disposing) return;
    // Every change reaches the image as a patch (and the clients now, not at the tick).
    FlushPatch();
    RoomImage image;
    image.roomId = id;
    image.roomType = type;
    image.sequence = sequence;
    // The flag is consumed here and raised again at the end if the sink does not take the image.
    image.full = std::exchange(nextImageFull, false);
    if (image.full) image.state = logic->State().EncodeFull();
    else image.patches = std::move(unsavedPatches);
    // After a full image the collected patches are obsolete; after an incremental one the vector
    // was moved from and needs a defined empty state.
    unsavedPatches.clear();
    image.seats.reserve(seats.size());
    for (const auto& seat : seats) {
        // A joiner whose full state is not out yet has no token to come back with.
        if (!seat->admitted) continue;
        std::string role;
        // If SeatRole throws, the seat is still saved, with an empty role, rather than losing the
        // whole image.
        host.Guard("SeatRole", [&] { role = logic->SeatRole(seat->client); });
        image.seats.push_back({seat->sessionId, seat->secretHash, seat->messagesReceived, std::move(role)});
    }
    savedSequence = sequence;
    savedAt = host.Clock().Now();
    // Set before the sink answers, so Dispose asks for the image's removal even if this save was
    // refused or threw.
    imageSaved = true;
    bool taken = false;
    host.Guard("image sink", [&] { taken = sink->Save(std::move(image)); });
    // The patches moved into a refused image are gone from here. A later incremental image would
    // have a gap, so the next one must carry the full state.
    if (!taken) nextImageFull = true;
}

void HostedRoom::Touch() { host.MarkDirty(*this); }

// Touch alone gets the room's changes flushed at the next tick; `stepping` is what makes TickSlice
// call OnStep as well.
void HostedRoom::Wake() {
    if (disposing) return;
    stepping = true;
    Touch();
}

// Three cases: a connected seat gets the frame now; a joiner still inside OnJoin has it queued
// until Admit has sent the full state; an admitted seat whose socket is gone loses it.
void HostedRoom::SendTo(Seat& seat, std::shared_ptr<const Bytes> frame) {
    if (seat.connection) host.Send(*seat.connection, std::move(frame), Outbound::Message);
    else if (!seat.admitted) seat.pending.push_back(std::move(frame));
}

void HostedRoom::SendMessage(Seat& seat, std::string_view name, const Payload& payload) {
    // Changes made before the message must arrive before it, or the client would handle the
    // message against an older state.
    FlushPatch();
    SendTo(seat, Share(EncodeMessageFrame(FrameKind::ServerMessage, name, payload)));
}

// Reaches connected seats only and queues nothing. A client whose OnJoin is running is not in
// `seats` yet, so a broadcast from that hook goes to the others.
void HostedRoom::Broadcast(std::string_view name, const Payload& payload, const RoomClient* except) {
    FlushPatch();
    const auto frame = Share(EncodeMessageFrame(FrameKind::ServerMessage, name, payload));
    for (const auto& seat : seats) {
        if (seat->connection && &seat->client != except) host.Send(*seat->connection, frame, Outbound::Message);
    }
}

// Meant for OnLeave: `held` tells SeatLost to keep the seat instead of releasing it when the hook
// returns. `done` gets true if the client comes back and false if the window runs out or CloseSeat
// ends it.
void HostedRoom::AllowReconnection(Seat& seat, double seconds, std::function<void(bool)> done) {
    if (seat.connection) {
        throw std::logic_error("AllowReconnection keeps a seat whose socket went away: call it from OnLeave");
    }
    // Written as a negation so that NaN is turned away along with zero and negative values. In
    // these cases no window opens and `done` is not called.
    if (!(seconds > 0) || disposing) return;
    // A second call replaces the first window: its timer is cancelled and its callback is
    // overwritten without being called.
    host.Clock().Cancel(seat.holdTimer);
    seat.held = true;
    seat.onReconnect = std::move(done);
    const auto delay = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
    // The raw seat pointer is good when the timer fires, because ReleaseSeat, Disconnect and
    // Dispose cancel the timer first. The session id is copied because `done` may release the
    // seat.
    seat.holdTimer = host.Clock().After(delay, [this, s = &seat, sessionId = seat.sessionId] {
        s->holdTimer = 0;
        // Cleared before `done` runs, so the callback may open a new window. The test at the end
        // then sees `held` set again and keeps the seat.
        s->held = false;
        if (auto done = std::exchange(s->onReconnect, {})) {
            host.Guard("reconnection window", [&] { done(false); });
            Touch();
        }
        if (FindSeat(sessionId) == s && !s->connection && !s->held) host.ReleaseSeat(*s);
    });
}

// With a socket this only starts the close; the seat is given up later, when OnClosed arrives. A
// held seat has no socket to wait for, so its window ends here and the seat is released at once. A
// seat that is neither connected nor held is left alone.
void HostedRoom::CloseSeat(Seat& seat, int code, std::string_view reason) {
    if (auto* connection = seat.connection) {
        // OnClosed passes this flag on as `consented`, so OnLeave sees a close by the room like a
        // deliberate leave.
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
        // The callback is taken out of the seat before it runs, so a nested call to CloseSeat
        // cannot run it a second time.
        if (auto done = std::exchange(seat.onReconnect, {})) {
            host.Guard("reconnection window", [&] { done(false); });
            Touch();
        }
        if (FindSeat(sessionId) == &seat && !seat.connection) host.ReleaseSeat(seat);
    }
}

// Unlike CloseSeat this does not set closedByRoom. Unless something else set it, OnLeave gets
// `consented` false, as for a lost network, and the room may keep the seat.
void HostedRoom::DropSeat(Seat& seat) {
    if (auto* connection = seat.connection) {
        connection->phase = ServerConnection::Phase::Closing;
        connection->Drop();
    }
}

// Ends the room for its clients without running OnLeave: `disposing` is set first, and SeatLost
// returns early on it. Waiting reconnection callbacks are not called either. The room itself goes
// later, through the deferred Dispose.
void HostedRoom::Disconnect(int code, std::string_view reason) {
    if (disposing) return;
    disposing = true;
    for (const auto& seat : seats) {
        // Both directions of the link are cut before Close, so an OnClosed that follows finds no
        // seat and leaves `seats` unchanged while this loop walks it.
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

// The entry goes into the map first because ArmTimer looks it up by id. The returned id belongs to
// the room and stays the same for a repeating timer, while the scheduler's id in `scheduled`
// changes with each arming.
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
        // Rearmed before the callback runs, so the period counts from this firing and not from the
        // callback's end, and ClearTimer inside the callback finds the new scheduler id to cancel.
        // A period of zero means one shot, and its entry is erased instead.
        if (found->second.period.count() > 0) ArmTimer(id, found->second.period);
        else timers.erase(found);
        host.Guard("room timer", callback);
        // Runs even if the callback threw: what it changed before that still has to be flushed.
        Touch();
    });
}

// An unknown id is ignored, so clearing a one-shot timer that has already fired does nothing.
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
    Shutdown(CloseCode::ServerStopping);
}

void RoomHost::Define(RoomTypeDefinition definition) {
    if (definition.name.empty() || definition.name.size() > _limits.maxNameBytes) {
        throw std::invalid_argument("RoomServer::Define: a room type needs a name of 1 to 64 bytes");
    }
    if (!definition.factory) throw std::invalid_argument("RoomServer::Define: room type '" + definition.name + "' has no factory");
    // The name is copied first: the definition is moved into the map below, and the key and the
    // error text still need it.
    auto name = definition.name;
    if (!_types.emplace(name, std::move(definition)).second) {
        throw std::invalid_argument("RoomServer::Define: room type '" + name + "' is defined twice");
    }
}

void RoomHost::Start() {
    _running = true;
    // Both times start at now, so the first tick comes one period later and its step covers the
    // time since Start rather than since the clock's epoch.
    _nextTick = _lastTick = _scheduler.Now();
    ScheduleTick();
}

void RoomHost::ScheduleTick() {
    // A patch rate of zero, a negative one or NaN schedules no ticks. Steps then do not run, and
    // changes go out only where something else calls FlushPatch, such as a join or a message.
    if (!_running || !(_settings.patchRate > 0)) return;
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(1.0 / _settings.patchRate));
    const auto now = _scheduler.Now();
    // Advancing the planned time, not the actual one, keeps lateness from adding up. At 20 ticks a
    // second, a tick planned for 50 ms that runs at 53 ms is followed by one after 47 ms, at 100
    // ms.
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
    // One clock reading for every room's step: each room reading its own
    // 20 times a second was part of what idle rooms cost.
    const auto now = _scheduler.Now();
    // A tick skipped above does not move _lastTick, so the next one that runs hands the steps the
    // whole time since the last one that did.
    _tickSeconds = std::chrono::duration<double>(now - _lastTick).count();
    _lastTick = now;
    if (_tickPending.empty()) {
        // Pointers, not ids: copying and looking up 8,000 ids 20 times a
        // second was a tenth of the game thread; Dispose clears its slot.
        std::swap(_tickPending, _dirty);
        _dirty.clear();
        for (std::size_t i = 0; i < _tickPending.size(); ++i) {
            if (auto* room = _tickPending[i]) {
                // Freeing the dirty slot lets MarkDirty queue the room for the following tick
                // while this one is still being worked through. The tick slot tells Dispose which
                // entry to null if the room goes before its turn.
                room->dirtySlot = static_cast<std::size_t>(-1);
                room->tickSlot = i;
            }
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
    const auto now = _scheduler.Now();
    const bool images = static_cast<bool>(_settings.images);
    // Only rooms that get past the checks below count towards the slice; nulled and disposing
    // entries are cheap. With 150 live rooms the slices do 64, 64 and 22.
    while (!_tickPending.empty() && done < sliceRooms) {
        auto* room = _tickPending.back();
        _tickPending.pop_back();
        if (!room) continue;
        room->tickSlot = static_cast<std::size_t>(-1);
        if (room->disposing) continue;
        if (room->stepping) {
            // A WakeSteps inside the step keeps it awake whatever it answers.
            room->stepping = false;
            bool again = false;
            // If OnStep throws, the room stops stepping until something calls Wake, unless the
            // step had already done so.
            if (Guard("step", [&] { again = room->logic->OnStep(_tickSeconds); }) && again && !room->disposing) {
                room->stepping = true;
            }
            if (room->disposing) continue; // the step met a fault: its half goes nowhere
        }
        Guard("patch", [&] { room->FlushPatch(); });
        // Changes made by timers (the devices' steps) reach the image at most
        // once a second: a room whose valves move patches 20 times a second,
        // and thousands of them encoding every tick would cost the thread
        // more than their messages. Messages and joins save their own at once.
        constexpr auto stepSavePeriod = std::chrono::seconds(1);
        // Read after the flush, because FlushPatch is what raises the sequence number. A persisted
        // room whose state did not change therefore costs no image.
        const bool unsaved = room->persisted && images && room->sequence != room->savedSequence;
        // With an image saved at 10.0 s, patches from ticks at 10.05 to 10.95 s reach the clients
        // at once, and the first tick at or after 11.0 s saves them together.
        if (unsaved && now - room->savedAt >= stepSavePeriod) room->SaveImage();
        // Still moving, or a step's change the image lacks: the next tick comes back.
        if (room->stepping || (unsaved && room->sequence != room->savedSequence)) MarkDirty(*room);
        ++done;
    }
    if (!_tickPending.empty() && _running) {
        // A zero delay puts the rest behind what the scheduler already has waiting. While
        // _tickSlice is set, Tick returns early, so two ticks do not mix.
        _tickSlice = _scheduler.After(std::chrono::nanoseconds{0}, [this] {
            _tickSlice = 0;
            TickSlice();
        });
    }
}

void RoomHost::Count(std::atomic<std::uint64_t>& counter, std::string_view name, std::int64_t delta) {
    // A negative delta works through unsigned wraparound: -1 becomes 2^64 - 1, and adding that
    // takes one off the counter.
    counter.fetch_add(static_cast<std::uint64_t>(delta), std::memory_order_relaxed);
    if (_settings.onMetric) _settings.onMetric(name, delta);
}

ServerMetrics RoomHost::Metrics() const noexcept {
    // Relaxed loads make each number whole but not the set: read from another thread, roomsLive
    // may briefly disagree with roomsCreated minus roomsDisposed.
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
    m.errorsOut = get(_metrics.errorsOut);
    m.joinsFailed = get(_metrics.joinsFailed);
    m.joinsThrottled = get(_metrics.joinsThrottled);
    m.bytesOut = get(_metrics.bytesOut);
    return m;
}

// A room marked `disposing` is still found until Dispose erases it. Its id therefore stays taken,
// and callers that want to join it must check the flag.
HostedRoom* RoomHost::FindRoom(std::string_view id) const noexcept {
    auto it = _rooms.find(std::string{id});
    return it == _rooms.end() ? nullptr : it->second.get();
}

void RoomHost::Send(ServerConnection& connection, std::shared_ptr<const Bytes> frame, Outbound kind) {
    if (connection.phase == ServerConnection::Phase::Closing && !connection.seat) return;
    // The new frame counts too: with a limit of 1,000,000 bytes, 999,000 queued and a frame of
    // 2,000, the connection is dropped and the frame not sent. The seat stays attached until
    // OnClosed, which runs the usual OnLeave path.
    if (connection.QueuedBytes() + frame->size() > _settings.maxOutboundQueueBytes) {
        // A reader this slow would only fall further behind; it can come back
        // with its token and start again from a full state.
        Count(_metrics.connectionsDropped, "connectionsDropped");
        connection.phase = ServerConnection::Phase::Closing;
        connection.Drop();
        return;
    }
    Count(_metrics.bytesOut, "bytesOut", static_cast<std::int64_t>(frame->size()));
    switch (kind) {
    case Outbound::Patch: Count(_metrics.patchesOut, "patchesOut"); break;
    case Outbound::FullState: Count(_metrics.fullStatesOut, "fullStatesOut"); break;
    case Outbound::Message: Count(_metrics.messagesOut, "messagesOut"); break;
    case Outbound::Error: Count(_metrics.errorsOut, "errorsOut"); break;
    case Outbound::Joined: break; // one per clientsJoined or reconnections
    }
    connection.SendFrame(std::move(frame));
}

bool RoomHost::OnOpen(ServerConnection& connection) {
    // Registered and counted before the checks, so a refused connection is balanced by OnClosed
    // like an admitted one. The count below includes it: with a maximum of 100, the 101st is
    // refused.
    _connections.insert(&connection);
    Count(_metrics.connectionsLive, "connectionsLive");
    if (!_running) {
        Refuse(connection, CloseCode::ServerStopping, "server is stopping");
        return false;
    }
    if (_connections.size() > _settings.maxConnections) {
        Refuse(connection, ErrorCode::ServerFull, "server is full");
        return false;
    }
    // The callback holds a raw pointer, so the timer must not outlive the connection. Admit and
    // OnClosed cancel it.
    connection.joinTimer = _scheduler.After(_settings.joinTimeout, [this, c = &connection] {
        c->joinTimer = 0;
        if (c->phase == ServerConnection::Phase::AwaitingRequest) {
            CloseForFault(*c, ErrorCode::JoinTimeout, "no join request in time");
        }
    });
    return true;
}

void RoomHost::OnFrameRefusedByTransport(ServerConnection& connection) {
    (void)connection;
    Count(_metrics.framesMalformed, "framesMalformed");
}

// The error frame has to go first: Send discards frames for a connection that is Closing and has
// no seat. The frame carries the code as given, while the close code is mapped to one that may be
// sent.
void RoomHost::Refuse(ServerConnection& connection, int code, std::string_view message) {
    Send(connection, Share(EncodeServerFrame(ErrorFrame{code, std::string{message}})), Outbound::Error);
    connection.phase = ServerConnection::Phase::Closing;
    connection.Close(SendableCloseCode(code), CloseReason(message));
}

// Refuses the join and charges the failure to the remote address. Use it where the client's
// request was at fault; faults of the host or the room go through Refuse, which leaves the
// address's bucket alone.
void RoomHost::RefuseJoin(ServerConnection& connection, int code, std::string_view message) {
    Count(_metrics.joinsFailed, "joinsFailed");
    Refuse(connection, code, message);
    const double rate = _settings.failedJoinsPerSecond;
    // With no positive rate no address is recorded, so RefuseIfThrottled finds nothing and
    // throttling is off.
    if (!(rate > 0)) return;
    const auto now = _scheduler.Now();
    auto it = _addresses.find(connection.remoteAddress);
    if (it == _addresses.end()) {
        PruneAddresses(now);
        it = _addresses.emplace(connection.remoteAddress, AddressRecord{_settings.failedJoinBurst, now, now, {}, {}, false}).first;
    }
    auto& record = it->second;
    Refill(record.tokens, record.lastRefill, _settings.failedJoinBurst, rate, now);
    // A quiet address starts over with the shortest block.
    if (now - record.lastFailure > std::chrono::minutes(10)) record.block = std::chrono::seconds{0};
    record.lastFailure = now;
    // With a burst of 10 and failures in quick succession, the first leaves about 9 tokens and the
    // ninth about 1, which still passes. The tenth falls below 1 and starts a block of 2 s.
    record.tokens = std::max(0.0, record.tokens - 1.0);
    if (record.tokens >= 1.0) return;
    // Blocks of 2, 4, 8 ... 300 s. Nothing refills while blocked, so a block
    // buys the guesser one try, not a fresh bucket: a fast guesser gets about
    // 300 answers a day from one address, a patient one the refill rate.
    record.block = record.block.count() == 0 ? std::chrono::seconds{2}
                                             : std::min(std::chrono::seconds{300}, record.block * 2);
    record.blockedUntil = now + record.block;
    // Refilling resumes at the end of the block, from zero tokens. A failure right after it finds
    // the bucket nearly empty and starts the next, doubled block.
    record.lastRefill = record.blockedUntil;
    record.tokens = 0;
    // `reported` stays set for the life of the record, so the callback hears of the first block
    // and not of the later ones, until the address has been pruned and fails again.
    if (!std::exchange(record.reported, true) && _settings.onJoinThrottled) {
        Guard("onJoinThrottled", [&] { _settings.onJoinThrottled(connection.remoteAddress, record.block); });
    }
}

// Refuses through Refuse, not RefuseJoin, so attempts during a block neither lengthen it nor count
// as failures. The block covers the whole address, whatever the request holds.
bool RoomHost::RefuseIfThrottled(ServerConnection& connection) {
    const auto it = _addresses.find(connection.remoteAddress);
    if (it == _addresses.end()) return false;
    const auto now = _scheduler.Now();
    if (now >= it->second.blockedUntil) return false;
    Count(_metrics.joinsThrottled, "joinsThrottled");
    // Rounded up, so a client that waits as told is not early: 1.2 s left is reported as 2 s.
    const auto wait = std::chrono::ceil<std::chrono::seconds>(it->second.blockedUntil - now).count();
    // Refused unread: neither the room nor the seat is looked up.
    Refuse(connection, ErrorCode::RateLimited,
           "too many failed joins from this address: retry in " + std::to_string(wait) + " s");
    return true;
}

void RoomHost::PruneAddresses(std::chrono::steady_clock::time_point now) {
    // Bounded memory under failures from many addresses: forget the quiet
    // ones first (their bucket is full again after 100 s), then any not blocked.
    constexpr std::size_t maxAddresses = 65536;
    if (_addresses.size() < maxAddresses) return;
    // This is the time an empty bucket takes to fill: 10 tokens at 0.1 a second are 100 s. After
    // that the record's tokens say no more than a new one would. The divisor is positive because
    // RefuseJoin returns earlier otherwise.
    const auto quiet = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(_settings.failedJoinBurst / _settings.failedJoinsPerSecond));
    std::erase_if(_addresses, [&](const auto& entry) {
        return entry.second.blockedUntil <= now && now - entry.second.lastFailure >= quiet;
    });
    if (_addresses.size() < maxAddresses) return;
    // This pass gives up the failure history of addresses that are not blocked; running blocks
    // survive both passes.
    std::erase_if(_addresses, [&](const auto& entry) { return entry.second.blockedUntil <= now; });
}

void RoomHost::CloseForFault(ServerConnection& connection, int code, std::string_view why) {
    Refuse(connection, code, why);
}

void RoomHost::OnFrame(ServerConnection& connection, std::span<const std::uint8_t> bytes) {
    // Frames that were already on the way when the connection began to close are ignored
    // undecoded.
    if (connection.phase == ServerConnection::Phase::Closing) return;
    std::string why;
    auto frame = DecodeClientFrame(bytes, _limits, &why);
    if (!frame) {
        // A frame of a server kind is well-formed, only sent the wrong way:
        // a protocol violation like a frame out of turn, not bytes that fail.
        if (const auto kind = PeekFrameKind(bytes); kind && IsServerFrameKind(*kind)) {
            return CloseForFault(connection, ErrorCode::ProtocolViolation, "a server frame from a client");
        }
        Count(_metrics.framesMalformed, "framesMalformed");
        CloseForFault(connection, ErrorCode::MalformedFrame, "malformed frame: " + why);
        return;
    }
    if (connection.phase == ServerConnection::Phase::AwaitingRequest) HandleRequest(connection, *frame);
    else HandleJoined(connection, *frame);
}

// The throttle check comes before any lookup. A lookup by room id can still find a room that is
// going away, hence the check of `disposing`. A decoded frame that asks for no room closes the
// connection, without a charge to its address.
void RoomHost::HandleRequest(ServerConnection& connection, ClientFrame& frame) {
    if (RefuseIfThrottled(connection)) return;
    if (auto* create = std::get_if<CreateFrame>(&frame)) return Create(connection, *create);
    if (auto* byName = std::get_if<JoinByNameFrame>(&frame)) return JoinByName(connection, *byName);
    if (auto* byId = std::get_if<JoinByIdFrame>(&frame)) {
        auto* room = FindRoom(byId->roomId);
        if (!room || room->disposing) return RefuseJoin(connection, ErrorCode::RoomNotFound, "room not found");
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
        // OnMessage needs a live room; a message for one being disposed of has been counted above
        // but is not handled.
        if (!seat || seat->room.disposing) return;
        auto& room = seat->room;
        const bool handled = Guard("OnMessage " + message->name, [&] { room.logic->OnMessage(seat->client, message->name, message->payload); });
        // Runs after a failed handler as well, since it may have changed state before it threw. A
        // room that is not persisted sends those changes at the next tick.
        room.Touch();
        // The handler may itself have closed this connection, and then no error frame follows.
        if (!handled && connection.phase == ServerConnection::Phase::Joined) {
            Send(connection, Share(EncodeServerFrame(ErrorFrame{ErrorCode::RoomFailed, "the room failed to handle " + message->name})), Outbound::Error);
        }
        // The state and the seat's count of messages go together: after a
        // restart the client sends again exactly what the image lacks.
        room.SaveImage();
        return;
    }
    if (std::holds_alternative<RequestFullStateFrame>(frame)) {
        if (!TakeToken(connection)) return;
        auto* seat = connection.seat;
        if (!seat || seat->room.disposing) return;
        auto& room = seat->room;
        // Pending changes go out first so that the full state matches room.sequence. Otherwise it
        // would already contain changes that the next patch brings again under a higher number.
        room.FlushPatch();
        Send(connection, Share(EncodeStateFrame(true, room.sequence, room.logic->State().EncodeFull())), Outbound::FullState);
        return;
    }
    if (auto* leave = std::get_if<LeaveFrame>(&frame)) return Leave(connection, leave->consented);
    CloseForFault(connection, ErrorCode::ProtocolViolation, "already in a room");
}

// Charges one message to the seat's budget and returns whether it may be handled. The budget
// belongs to the seat, not the socket, so reconnecting does not refill it. A rate that is not
// positive turns the limit off.
bool RoomHost::TakeToken(ServerConnection& connection) {
    const double rate = _settings.messagesPerSecond;
    if (!(rate > 0)) return true;
    auto* seat = connection.seat;
    if (!seat) return false;
    auto& budget = seat->budget;
    const auto now = _scheduler.Now();
    Refill(budget.tokens, budget.lastRefill, _settings.messageBurst, rate, now);
    if (budget.tokens >= 1.0) {
        budget.tokens -= 1.0;
        return true;
    }
    Count(_metrics.messagesRefused, "messagesRefused");
    // The refusal score drains at the allowed rate: a client a little over
    // the rate only loses its excess, a flood fills it and is closed.
    const double sinceRefusal = std::chrono::duration<double>(now - budget.lastRefusal).count();
    // With a rate of 10 and a burst of 20, refusals 0.5 s apart drain 5 between them, so the score
    // falls back to 0 each time. At 1000 messages a second almost nothing drains, and the 21st
    // refusal passes 20 and closes the connection.
    budget.refusedScore = std::max(0.0, budget.refusedScore - sinceRefusal * rate);
    budget.lastRefusal = now;
    // One error frame opens a run of refusals; further ones are silent until the score has drained
    // to zero, so a flood is not answered frame by frame.
    if (budget.refusedScore == 0.0) {
        Send(connection, Share(EncodeServerFrame(ErrorFrame{ErrorCode::RateLimited, "too many messages: refused until the rate falls"})), Outbound::Error);
    }
    budget.refusedScore += 1.0;
    if (budget.refusedScore > _settings.messageBurst) CloseForFlood(connection, *seat);
    return false;
}

void RoomHost::CloseForFlood(ServerConnection& connection, Seat& seat) {
    // The seat stays for a reconnection (a burst can be a bug of a good
    // client), but not at once: 1 s after the first close, 2 s after the
    // second; a third within a minute of the last one ends the seat.
    constexpr int closesBeforeEviction = 3;
    constexpr auto forgetAfter = std::chrono::seconds(60);
    auto& budget = seat.budget;
    const auto now = _scheduler.Now();
    if (budget.floodCloses > 0 && now - budget.lastFloodClose > forgetAfter) budget.floodCloses = 0;
    ++budget.floodCloses;
    budget.lastFloodClose = now;
    // floodCloses is already 1 at the first close, so the shift gives 1 << 0 = 1 s, then 1 << 1 =
    // 2 s. The cap of 4 would hold the wait at 16 s. Reconnect checks this time.
    budget.reconnectNotBefore = now + std::chrono::seconds(1 << std::min(budget.floodCloses - 1, 4));
    if (budget.floodCloses >= closesBeforeEviction) {
        // As if the room closed it: OnLeave(consented) and the seat released.
        seat.closedByRoom = true;
        // Until the socket has closed the seat still exists: this flag makes Reconnect refuse it
        // meanwhile, and makes SeatLost end any window the room opens for it in OnLeave.
        seat.evicted = true;
        return CloseForFault(connection, ErrorCode::RateLimited, "message flood: seat released");
    }
    CloseForFault(connection, ErrorCode::RateLimited, "message flood");
}

void RoomHost::Create(ServerConnection& connection, CreateFrame& frame) {
    auto type = _types.find(frame.roomType);
    if (type == _types.end()) return RefuseJoin(connection, ErrorCode::UnknownRoomType, "no room type '" + frame.roomType + "'");
    const auto& definition = type->second;

    std::string id, previous;
    // Tries again while the chosen id is taken, at most 8 times. A roomId hook that gives the same
    // taken id twice in a row has no other to offer, so the loop stops and the join fails with
    // RoomIdTaken. Without a hook, or if it chooses nothing, the id is 12 random bytes in 16
    // characters.
    for (int attempt = 0; attempt < 8 && id.empty(); ++attempt) {
        std::string candidate;
        if (definition.roomId && !Guard("room id", [&] { candidate = definition.roomId(frame.options); })) {
            return Refuse(connection, ErrorCode::RoomFailed, "room id could not be chosen");
        }
        if (candidate.empty()) candidate = RandomId(12);
        if (!IsValidRoomId(candidate)) return RefuseJoin(connection, ErrorCode::InvalidRoomId, "invalid room id");
        if (!FindRoom(candidate)) id = std::move(candidate);
        else if (candidate == previous) break;
        else previous = std::move(candidate);
    }
    if (id.empty()) return RefuseJoin(connection, ErrorCode::RoomIdTaken, "room id in use");

    std::unique_ptr<RoomLogic> logic;
    if (!Guard("room factory", [&] { logic = definition.factory(); }) || !logic) {
        return Refuse(connection, ErrorCode::RoomFailed, "room could not be made");
    }
    auto owned = std::make_unique<HostedRoom>(*this, id, definition.name, std::move(logic), definition.persisted);
    auto& room = *owned;
    // The room enters the map before OnCreate, so a failed start is cleaned up through the
    // ordinary Dispose. The map owns it through a unique_ptr, so `room` stays valid when other
    // rooms are added.
    _rooms.emplace(id, std::move(owned));
    Count(_metrics.roomsCreated, "roomsCreated");
    Count(_metrics.roomsLive, "roomsLive");
    const bool created = Guard("OnCreate", [&] { room.logic->OnCreate(frame.options); });
    room.Touch();
    if (!created) {
        // The flag turns joiners away until the deferred Dispose runs. OnDispose is still called
        // then, so a room's logic must cope with an OnCreate that stopped halfway.
        room.disposing = true;
        ScheduleDisposeIfEmpty(room);
        return Refuse(connection, ErrorCode::RoomFailed, "room failed to start");
    }
    Join(connection, room, frame.options);
}

void RoomHost::JoinByName(ServerConnection& connection, JoinByNameFrame& frame) {
    auto type = _types.find(frame.roomName);
    if (type == _types.end() || !type->second.matcher) {
        return RefuseJoin(connection, ErrorCode::RoomNotFound, "no room matches '" + frame.roomName + "'");
    }
    std::vector<RoomSummary> candidates;
    for (const auto& [id, room] : _rooms) {
        if (room->type == frame.roomName && !room->disposing && !room->locked) {
            // Full rooms are offered as well, with their seat count, which includes seats held for
            // a reconnection. If the matcher picks a full one, Join refuses it.
            candidates.push_back({id, room->seats.size(), room->locked});
        }
    }
    std::string picked;
    if (!Guard("matcher", [&] { picked = type->second.matcher(candidates, frame.options); })) {
        return Refuse(connection, ErrorCode::RoomFailed, "room matcher failed");
    }
    // The matcher's answer counts only if it was among the candidates, so it cannot lead a client
    // into a room of another type or a locked one.
    const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const RoomSummary& s) { return s.roomId == picked; });
    auto* room = known ? FindRoom(picked) : nullptr;
    if (!room) return RefuseJoin(connection, ErrorCode::RoomNotFound, "no room matches '" + frame.roomName + "'");
    Join(connection, *room, frame.options);
}

void RoomHost::Join(ServerConnection& connection, HostedRoom& room, const Options& options) {
    if (room.disposing) return RefuseJoin(connection, ErrorCode::RoomNotFound, "room not found");
    // Seats waiting for a reconnection count towards the limit, so a returning client does not
    // find its place given away.
    if (room.seats.size() >= _settings.maxClientsPerRoom) return RefuseJoin(connection, ErrorCode::RoomFull, "room is full");
    // The seat stays outside room.seats until OnJoin accepts it, so a refusal just destroys it and
    // no OnLeave follows. Messages the hook sends to it wait in `pending`.
    auto seat = std::make_unique<Seat>(room, RandomId());
    seat->budget.tokens = _settings.messageBurst;
    seat->budget.lastRefill = seat->budget.lastRefusal = _scheduler.Now();
    JoinDecision decision;
    if (!Guard("OnJoin", [&] { decision = room.logic->OnJoin(seat->client, options); })) {
        decision = JoinDecision::Refuse("room failed to admit the client", ErrorCode::RoomFailed);
    }
    room.Touch();
    // OnJoin may have disconnected the room; its acceptance then no longer counts.
    if (room.disposing) decision = JoinDecision::Refuse("room not found", ErrorCode::RoomNotFound);
    if (!decision.accepted) {
        // The room's own refusal (full, not allocated, bad options) tells a
        // guesser that the id exists: it counts like a miss. Our fault does not.
        if (decision.code == ErrorCode::RoomFailed) Refuse(connection, decision.code, decision.message);
        else RefuseJoin(connection, decision.code, decision.message);
        // A refused first client would leave a newly created room with no seats, and no later
        // leave would clean it up.
        ScheduleDisposeIfEmpty(room);
        return;
    }
    // Taken before the unique_ptr moves into the vector; the Seat itself does not move, so the
    // reference stays good.
    auto& admitted = *seat;
    room.seats.push_back(std::move(seat));
    Count(_metrics.clientsJoined, "clientsJoined");
    Admit(connection, admitted);
}

// Binds a socket to a seat, for a first join and for a reconnection alike. The client gets Joined,
// then the full state, then the messages queued during OnJoin; later patches build on the sequence
// number sent with that state.
void RoomHost::Admit(ServerConnection& connection, Seat& seat) {
    auto& room = seat.room;
    _scheduler.Cancel(std::exchange(connection.joinTimer, 0));
    const std::string secret = RandomId();
    // The host keeps only the hash; the secret itself leaves once, in the Joined frame.
    // Overwriting the hash ends the previous token.
    seat.secretHash = HashToken(secret);
    // Whatever changed before this join (in OnJoin, or while nobody was
    // connected) goes to the others first; the joiner gets it in its full state.
    room.FlushPatch();
    // Attached only after the flush: earlier, the joiner would get a patch before the full state
    // it builds on.
    seat.connection = &connection;
    seat.admitted = true;
    connection.seat = &seat;
    connection.phase = ServerConnection::Phase::Joined;
    Send(connection, Share(EncodeServerFrame(JoinedFrame{room.id, room.type, seat.sessionId, room.id + ":" + secret, seat.messagesReceived})), Outbound::Joined);
    Send(connection, Share(EncodeStateFrame(true, room.sequence, room.logic->State().EncodeFull())), Outbound::FullState);
    for (auto& frame : std::exchange(seat.pending, {})) Send(connection, std::move(frame), Outbound::Message);
    // Every Joined replaces the seat's token: the image must hold the new one.
    room.SaveImage();
}

void RoomHost::Reconnect(ServerConnection& connection, const ReconnectFrame& frame) {
    // Tokens have the form room id, colon, secret. Neither the id's alphabet nor base64url
    // contains a colon, so the split is unambiguous.
    const auto colon = frame.token.rfind(':');
    // One message for every miss: which part of the token was wrong would
    // tell a guesser whether the room id exists.
    constexpr std::string_view unknownToken = "unknown reconnection token";
    if (colon == std::string::npos) return RefuseJoin(connection, ErrorCode::RoomNotFound, unknownToken);
    const std::string_view token{frame.token};
    auto* room = FindRoom(token.substr(0, colon));
    if (!room || room->disposing) return RefuseJoin(connection, ErrorCode::RoomNotFound, unknownToken);
    const auto hash = HashToken(token.substr(colon + 1));
    const std::string_view presented{reinterpret_cast<const char*>(hash.data()), hash.size()};
    constexpr TokenHash unset{};
    Seat* seat = nullptr;
    // The loop goes on after a match, so its length does not depend on where the seat stands. Held
    // seats and seats with a live socket both qualify.
    for (const auto& candidate : room->seats) {
        const std::string_view held{reinterpret_cast<const char*>(candidate->secretHash.data()), candidate->secretHash.size()};
        if (candidate->admitted && candidate->secretHash != unset && ConstantTimeEquals(held, presented)) seat = candidate.get();
    }
    if (!seat || seat->evicted) return RefuseJoin(connection, ErrorCode::RoomNotFound, unknownToken);
    if (_scheduler.Now() < seat->budget.reconnectNotBefore) {
        // The token stays good: the same client may come back after the back-off.
        return Refuse(connection, ErrorCode::RateLimited, "closed for flooding: reconnect later");
    }

    if (auto* stale = std::exchange(seat->connection, nullptr)) {
        // One live socket per seat: the newer connection wins.
        stale->seat = nullptr;
        Refuse(*stale, ErrorCode::SessionReplaced, "replaced by a newer connection");
        if (_settings.onSeatTakenOver) {
            const ServerSettings::SeatTakeover takeover{room->type, room->id, seat->sessionId, stale->remotePeer,
                                                        connection.remotePeer};
            Guard("onSeatTakenOver", [&] { _settings.onSeatTakenOver(takeover); });
        }
    }
    std::function<void(bool)> done;
    if (seat->held) {
        _scheduler.Cancel(std::exchange(seat->holdTimer, 0));
        seat->held = false;
        // Taken out now but called after Admit, so the room can already send to the client from
        // inside the callback. On a takeover of a live socket no window was open and there is
        // nothing to call.
        done = std::exchange(seat->onReconnect, {});
    }
    Count(_metrics.reconnections, "reconnections");
    Admit(connection, *seat);
    if (done) Guard("reconnection", [&] { done(true); });
    room->Touch();
}

// Rebuilds a persisted room from an image, with its seats but no sockets. The checks up to the
// factory leave no trace when they fail; after that the room is registered, and a refusal goes
// through Dispose. A room that gives up its seats in OnLeave below still returns true and is
// disposed of later.
bool RoomHost::Restore(const RoomImage& image, std::string* why) {
    const auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    const auto type = _types.find(image.roomType);
    if (type == _types.end() || !type->second.persisted) return fail("no persisted room type '" + image.roomType + "'");
    if (!IsValidRoomId(image.roomId)) return fail("invalid room id");
    if (FindRoom(image.roomId)) return fail("room id in use");
    if (image.seats.empty() || image.seats.size() > _settings.maxClientsPerRoom) return fail("bad seat count");
    std::unique_ptr<RoomLogic> logic;
    if (!Guard("room factory", [&] { logic = type->second.factory(); }) || !logic) return fail("room could not be made");
    auto owned = std::make_unique<HostedRoom>(*this, image.roomId, image.roomType, std::move(logic), true);
    auto& room = *owned;
    _rooms.emplace(room.id, std::move(owned));
    Count(_metrics.roomsCreated, "roomsCreated");
    Count(_metrics.roomsLive, "roomsLive");
    // Continues the old numbering, so patches after the restart carry on from the image.
    room.sequence = image.sequence;
    for (const auto& saved : image.seats) {
        auto seat = std::make_unique<Seat>(room, saved.sessionId);
        seat->secretHash = saved.tokenHash;
        seat->messagesReceived = saved.messagesReceived;
        // Marks the seat as one that had joined before: its token works in Reconnect, SaveImage
        // includes it, and messages sent to it while it is away are dropped, not queued.
        seat->admitted = true;
        seat->budget.tokens = _settings.messageBurst;
        seat->budget.lastRefill = seat->budget.lastRefusal = _scheduler.Now();
        room.seats.push_back(std::move(seat));
    }
    bool accepted = false;
    std::string refusal = "the room failed";
    if (!Guard("OnRestore", [&] { accepted = room.logic->OnRestore(image, refusal); }) || !accepted) {
        room.imageSaved = true; // refused: it must not come back either
        Dispose(room);
        return fail(std::move(refusal));
    }
    room.Touch();
    // The seat window starts now, as for clients that dropped at this moment.
    std::vector<Seat*> restored;
    for (const auto& seat : room.seats) restored.push_back(seat.get());
    for (auto* seat : restored) {
        if (room.disposing || room.FindSeat(seat->sessionId) != seat) continue;
        // Runs OnLeave with `consented` false, in which the room opens the reconnection window. A
        // seat it does not hold is released.
        SeatLost(*seat, false);
    }
    if (!room.disposing && !room.seats.empty()) room.SaveImage();
    return true;
}

void RoomHost::Leave(ServerConnection& connection, bool consented) {
    // The seat is taken off the connection before Close, so a following OnClosed does not give it
    // up a second time. `consented` comes from the client's frame.
    auto* seat = std::exchange(connection.seat, nullptr);
    connection.phase = ServerConnection::Phase::Closing;
    connection.Close(CloseCode::Normal, "left");
    if (seat) {
        seat->connection = nullptr;
        SeatLost(*seat, consented);
    }
}

void RoomHost::OnClosed(ServerConnection& connection) {
    // A repeated call, or one after the destructor emptied the set, stops here, so the live count
    // falls once per connection.
    if (!_connections.erase(&connection)) return;
    Count(_metrics.connectionsLive, "connectionsLive", -1);
    _scheduler.Cancel(std::exchange(connection.joinTimer, 0));
    connection.phase = ServerConnection::Phase::Closing;
    if (auto* seat = std::exchange(connection.seat, nullptr)) {
        seat->connection = nullptr;
        // Reading the flag also clears it: if the seat is kept and used again, its next loss is
        // not taken for a close by the room.
        SeatLost(*seat, std::exchange(seat->closedByRoom, false));
    }
}

void RoomHost::SeatLost(Seat& seat, bool consented) {
    auto& room = seat.room;
    // A room being disposed of no longer hears of single seats; Dispose clears them together.
    if (room.disposing) return;
    const auto sessionId = seat.sessionId;
    Guard("OnLeave", [&] { room.logic->OnLeave(seat.client, consented); });
    room.Touch();
    // OnLeave may have released this seat. The copied id and the address are compared first, and
    // only a seat still in the room is read.
    if (room.FindSeat(sessionId) != &seat || seat.connection) return;
    if (seat.evicted && seat.held) return room.CloseSeat(seat, ErrorCode::RateLimited, {}); // never kept
    if (!seat.held) ReleaseSeat(seat);
}

// Destroys the seat, so callers must not use it afterwards; `room` is fetched first for that
// reason.
void RoomHost::ReleaseSeat(Seat& seat) {
    auto& room = seat.room;
    _scheduler.Cancel(std::exchange(seat.holdTimer, 0));
    if (seat.connection) seat.connection->seat = nullptr;
    std::erase_if(room.seats, [&](const std::unique_ptr<Seat>& s) { return s.get() == &seat; });
    // The new image leaves out the released seat and its token. When the last seat goes nothing is
    // saved, because Dispose removes the image.
    if (!room.seats.empty()) room.SaveImage();
    ScheduleDisposeIfEmpty(room);
}

void RoomHost::MarkDirty(HostedRoom& room) {
    // The value -1 means not queued, which keeps a room in the list at most once however often it
    // is touched between ticks.
    if (room.dirtySlot != static_cast<std::size_t>(-1) || room.disposing) return;
    room.dirtySlot = _dirty.size();
    _dirty.push_back(&room);
}

void RoomHost::ScheduleDisposeIfEmpty(HostedRoom& room) {
    if (!room.disposing && !room.seats.empty()) return;
    // Deferred: this may run inside one of the room's own hooks.
    _scheduler.After(std::chrono::nanoseconds{0}, [this, id = room.id, expected = &room] {
        auto* found = FindRoom(id);
        if (found == expected && (found->disposing || found->seats.empty())) Dispose(*found);
    });
}

// Ends the room and destroys it. Sockets are only detached here, not closed: Disconnect and
// Shutdown do that beforehand. Waiting reconnection callbacks are dropped.
void RoomHost::Dispose(HostedRoom& room) {
    room.disposing = true;
    for (const auto& seat : room.seats) {
        _scheduler.Cancel(std::exchange(seat->holdTimer, 0));
        if (auto* connection = std::exchange(seat->connection, nullptr)) connection->seat = nullptr;
    }
    for (const auto& [id, timer] : room.timers) _scheduler.Cancel(timer.scheduled);
    room.timers.clear();
    Guard("OnDispose", [&] { room.logic->OnDispose(); });
    // OnDispose may have added timers; their callbacks hold a pointer to this room and must not
    // outlive it.
    for (const auto& [id, timer] : room.timers) _scheduler.Cancel(timer.scheduled);
    // Both the range and the entry are checked, since Shutdown empties the lists without resetting
    // the slots in the rooms.
    if (room.tickSlot < _tickPending.size() && _tickPending[room.tickSlot] == &room) _tickPending[room.tickSlot] = nullptr;
    if (room.dirtySlot < _dirty.size() && _dirty[room.dirtySlot] == &room) _dirty[room.dirtySlot] = nullptr;
    Count(_metrics.roomsDisposed, "roomsDisposed");
    Count(_metrics.roomsLive, "roomsLive", -1);
    // While the server stops, images are kept for Restore; at other times a room that ends takes
    // its image with it.
    if (room.imageSaved && !_stopping && _settings.images) {
        Guard("image sink", [&] { _settings.images->Remove(room.id); });
    }
    // This frees the room, so `room` is dangling from here on.
    _rooms.erase(room.id);
}

void RoomHost::DropAll() {
    // Works on a copy because OnClosed erases from _connections, and Drop may lead to it.
    for (auto* connection : std::vector<ServerConnection*>(_connections.begin(), _connections.end())) connection->Drop();
}

// The order matters: ticking stops, last images are saved, sockets are closed, rooms are disposed
// of. Clearing _running also makes OnOpen refuse newcomers, and _stopping makes Dispose keep the
// images. The destructor calls this again after an explicit stop, and then finds no rooms left.
void RoomHost::Shutdown(int code) {
    _running = false;
    _stopping = true;
    _scheduler.Cancel(std::exchange(_tickTimer, 0));
    _scheduler.Cancel(std::exchange(_tickSlice, 0));
    _tickPending.clear();
    _dirty.clear();
    // The last images: a step since the last tick, or messages the rate limit refused (still counted).
    for (const auto& [id, room] : _rooms) {
        // Has to come before the disposal below, because SaveImage does nothing once `disposing`
        // is set. Its flush also sends the clients their last patch.
        if (room->persisted && !room->disposing) room->SaveImage();
    }
    for (auto* connection : std::vector<ServerConnection*>(_connections.begin(), _connections.end())) {
        // Worked out before the seat is detached. Clients whose room is kept in an image are told
        // of a restart, the others get the caller's code.
        const bool kept = _settings.images && connection->seat && connection->seat->room.persisted &&
                          !connection->seat->room.disposing;
        connection->seat = nullptr;
        if (connection->phase != ServerConnection::Phase::Closing) {
            connection->phase = ServerConnection::Phase::Closing;
            if (kept) connection->Close(CloseCode::ServiceRestart, "server restarting");
            else connection->Close(code, "server stopping");
        }
    }
    std::vector<HostedRoom*> rooms;
    // Dispose erases from _rooms, so the pointers are collected first.
    for (const auto& [id, room] : _rooms) rooms.push_back(room.get());
    for (auto* room : rooms) Dispose(*room);
}

} // namespace Brindlecove::Rooms::Detail
