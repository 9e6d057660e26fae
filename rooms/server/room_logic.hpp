// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/core/sync_root.hpp"
#include "rooms/protocol/close_codes.hpp"
#include "rooms/protocol/payload.hpp"
#include "rooms/server/room_image.hpp"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::Rooms {

namespace Detail {
class HostedRoom;
class Seat;
} // namespace Detail

// A client's seat in a room as the room logic sees it. The same object stays
// valid while the seat is held for a reconnection and after it; it dies after
// OnLeave has returned for a seat that was not kept, or when the window ends.
class RoomClient {
public:
    [[nodiscard]] const std::string& SessionId() const noexcept;
    // False while the seat waits for a reconnection.
    [[nodiscard]] bool IsConnected() const noexcept;
    // A named message to this client only, after any pending patch.
    void Send(std::string_view name, const Payload& payload = {});
    // Closes this client's socket with a close frame carrying code and reason;
    // the room then gets OnLeave(consented = true): the seat ended by decision.
    void Close(int code = CloseCode::RoomClosed, std::string_view reason = {});
    // Drops the socket without a close frame, as a network loss would (the
    // client sees 1006 and the room gets OnLeave(consented = false)).
    void Drop();

    // Free slot for the room logic (e.g. the index of the player entry).
    std::int64_t userData = 0;

private:
    friend class Detail::Seat;
    friend class RoomLogic;
    explicit RoomClient(Detail::Seat& seat) : _seat(&seat) {}
    Detail::Seat* _seat;
};

// What OnJoin answers.
struct JoinDecision {
    bool accepted = true;
    int code = ErrorCode::JoinRefused;
    std::string message;

    [[nodiscard]] static JoinDecision Accept() { return {}; }
    [[nodiscard]] static JoinDecision Refuse(std::string message, int code = ErrorCode::JoinRefused) {
        return {false, code, std::move(message)};
    }
};

using TimerId = std::uint64_t;

// Base of a room type's logic. The host calls every hook on its I/O thread,
// one at a time per server, so room logic takes no lock. The protected
// operations may be called from the hooks and from timers set here.
class RoomLogic {
public:
    virtual ~RoomLogic();

    // The state the room synchronises. Must stay the same object for the room's life.
    [[nodiscard]] virtual SyncRoot& State() = 0;

    virtual void OnCreate(const Options& options);
    // Called before the client has a seat; a refusal sends code and message to it.
    virtual JoinDecision OnJoin(RoomClient& client, const Options& options);
    // The client's socket went away. consented: it sent a leave. Call
    // AllowReconnection here to keep the seat; otherwise it is released on return.
    virtual void OnLeave(RoomClient& client, bool consented);
    // A named message from a joined client (already rate limited and size checked).
    virtual void OnMessage(RoomClient& client, std::string_view name, const Payload& payload);
    // Last call: the room is empty (reconnection windows included) or the server stops.
    virtual void OnDispose();
    // Instead of OnCreate, for a room of a persisted type that comes back after
    // a restart (RoomServer::Restore): take the state from image and answer
    // true, or false with the reason to refuse the image (the room is then
    // disposed). The seats are there but held: OnLeave(client, false) follows
    // for each one.
    [[nodiscard]] virtual bool OnRestore(const RoomImage& image, std::string& refusal);
    // The logic's word for a seat, kept in the room's image (RoomImage::Seat::role).
    [[nodiscard]] virtual std::string SeatRole(const RoomClient& client) const;
    // At each patch tick while the room is woken (WakeSteps), just before its
    // patch: seconds is the time since the previous tick, the same for every
    // room of that tick. Answer true to be stepped at the next tick too; false
    // puts the room to sleep until WakeSteps again.
    virtual bool OnStep(double seconds);

protected:
    [[nodiscard]] const std::string& RoomId() const;
    [[nodiscard]] const std::string& RoomType() const;
    // Seats in join order, held ones included.
    [[nodiscard]] std::vector<RoomClient*> Clients() const;
    [[nodiscard]] RoomClient* FindClient(std::string_view sessionId) const noexcept;

    // Named message to every connected client (or all but one), after any pending patch.
    void Broadcast(std::string_view name, const Payload& payload = {}, const RoomClient* except = nullptr);
    // Sends the pending changes now instead of at the next patch tick.
    void BroadcastPatch();
    // Keeps a dropped seat for seconds; done(true) after a reconnection,
    // done(false) when the window ended (the seat is released after done returns).
    void AllowReconnection(RoomClient& client, double seconds, std::function<void(bool reconnected)> done = {});
    // Joins by name skip a locked room; joins by id and reconnections still work.
    void Lock() noexcept;
    void Unlock() noexcept;
    [[nodiscard]] bool IsLocked() const noexcept;
    // Closes every socket with code and disposes the room (OnDispose, no OnLeave).
    void Disconnect(int code = CloseCode::RoomClosed, std::string_view reason = {});

    // OnStep runs from the next patch tick on, until it answers false: a room
    // with nothing in motion costs the tick nothing. Cheap to call when awake.
    void WakeSteps() noexcept;

    // Timers on the server's clock; cancelled when the room is disposed.
    TimerId SetTimeout(std::chrono::milliseconds delay, std::function<void()> callback);
    TimerId SetInterval(std::chrono::milliseconds period, std::function<void()> callback);
    void ClearTimer(TimerId id) noexcept;
    [[nodiscard]] std::chrono::steady_clock::time_point Now() const noexcept;

private:
    friend class Detail::HostedRoom;
    Detail::HostedRoom* _room = nullptr;
};

} // namespace Brindlecove::Rooms
