// SPDX-License-Identifier: MIT
#include "rooms/server/room_logic.hpp"

#include "rooms/server/room_host.hpp"

#include <stdexcept>

namespace Brindlecove::Rooms {
namespace {

// Carries out room logic's calls by passing them to the hosted room behind them, and supplies
// default hooks so that a room type overrides just what it needs. A RoomClient reaches its room
// through its seat, a RoomLogic through _room, which is null until the host attaches it. Before
// that, operations that go through Attached throw std::logic_error, while the noexcept ones of
// RoomLogic test _room themselves and do nothing or return a fallback.
Detail::HostedRoom& Attached(Detail::HostedRoom* room) {
    if (!room) {
        throw std::logic_error("RoomLogic: the room is attached just before OnCreate; call room operations from the hooks, not the constructor");
    }
    return *room;
}

} // namespace

const std::string& RoomClient::SessionId() const noexcept { return _seat->sessionId; }
bool RoomClient::IsConnected() const noexcept { return _seat->connection != nullptr; }
void RoomClient::Send(std::string_view name, const Payload& payload) { _seat->room.SendMessage(*_seat, name, payload); }
void RoomClient::Close(int code, std::string_view reason) { _seat->room.CloseSeat(*_seat, code, reason); }
void RoomClient::Drop() { _seat->room.DropSeat(*_seat); }

RoomLogic::~RoomLogic() = default;
void RoomLogic::OnCreate(const Options&) {}
JoinDecision RoomLogic::OnJoin(RoomClient&, const Options&) { return JoinDecision::Accept(); }
void RoomLogic::OnLeave(RoomClient&, bool) {}
void RoomLogic::OnMessage(RoomClient&, std::string_view, const Payload&) {}
void RoomLogic::OnDispose() {}
// Refuses by default: a persisted type that does not override this has its restored rooms
// disposed.
bool RoomLogic::OnRestore(const RoomImage&, std::string& refusal) {
    refusal = "this room type cannot be restored";
    return false;
}
std::string RoomLogic::SeatRole(const RoomClient&) const { return {}; }
// False puts a woken room back to sleep after one step.
bool RoomLogic::OnStep(double) { return false; }

const std::string& RoomLogic::RoomId() const { return Attached(_room).id; }
const std::string& RoomLogic::RoomType() const { return Attached(_room).type; }

std::vector<RoomClient*> RoomLogic::Clients() const {
    std::vector<RoomClient*> out;
    // The vector is a snapshot, but its pointers lead into the seats and dangle once a seat is
    // released.
    for (const auto& seat : Attached(_room).seats) out.push_back(&seat->client);
    return out;
}

RoomClient* RoomLogic::FindClient(std::string_view sessionId) const noexcept {
    // Attached would throw here, and a throw out of a noexcept function ends the process.
    if (!_room) return nullptr;
    auto* seat = _room->FindSeat(sessionId);
    return seat ? &seat->client : nullptr;
}

void RoomLogic::Broadcast(std::string_view name, const Payload& payload, const RoomClient* except) {
    Attached(_room).Broadcast(name, payload, except);
}

void RoomLogic::BroadcastPatch() { Attached(_room).FlushPatch(); }

void RoomLogic::AllowReconnection(RoomClient& client, double seconds, std::function<void(bool)> done) {
    Attached(_room).AllowReconnection(*client._seat, seconds, std::move(done));
}

// A call from the constructor is lost, so lock a new room in OnCreate.
void RoomLogic::Lock() noexcept { if (_room) _room->locked = true; }
void RoomLogic::Unlock() noexcept { if (_room) _room->locked = false; }
bool RoomLogic::IsLocked() const noexcept { return _room && _room->locked; }

void RoomLogic::Disconnect(int code, std::string_view reason) { Attached(_room).Disconnect(code, reason); }

void RoomLogic::WakeSteps() noexcept { if (_room) _room->Wake(); }

TimerId RoomLogic::SetTimeout(std::chrono::milliseconds delay, std::function<void()> callback) {
    // Period zero marks a one-shot: 500 ms passes (500 ms, 0), where SetInterval passes (500 ms,
    // 500 ms) and first fires after a full period.
    return Attached(_room).AddTimer(delay, std::chrono::nanoseconds{0}, std::move(callback));
}

TimerId RoomLogic::SetInterval(std::chrono::milliseconds period, std::function<void()> callback) {
    // Zero would otherwise turn the interval into a one-shot.
    if (period <= std::chrono::milliseconds{0}) throw std::invalid_argument("RoomLogic::SetInterval: the period must be positive");
    return Attached(_room).AddTimer(period, period, std::move(callback));
}

void RoomLogic::ClearTimer(TimerId id) noexcept { if (_room) _room->ClearTimer(id); }

std::chrono::steady_clock::time_point RoomLogic::Now() const noexcept {
    return _room ? _room->host.Clock().Now() : std::chrono::steady_clock::now();
}

} // namespace Brindlecove::Rooms
