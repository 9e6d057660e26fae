// SPDX-License-Identifier: MIT
#pragma once

#include "rooms/client/subscription.hpp"
#include "rooms/core/sync_root.hpp"
#include "rooms/protocol/payload.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Brindlecove::Rooms {

namespace Detail {
class ClientImpl;
class RoomSession;
} // namespace Detail

// Why a create, join or reconnect failed: a server error code (4212: the room
// does not exist, see close_codes.hpp) or a transport failure (1006) with a text.
struct RoomError {
    int code = 0;
    std::string message;
};

// The client's handle of one joined room (one WebSocket). Every event runs
// from Client::Poll() / Rooms::Pump() on the caller's thread, never from inside
// a call to this class.
class Room : public std::enable_shared_from_this<Room> {
public:
    ~Room();
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    [[nodiscard]] const std::string& RoomId() const noexcept { return _roomId; }
    [[nodiscard]] const std::string& RoomType() const noexcept { return _roomType; }
    // This client's public id in the room (the key of its entry in the state).
    [[nodiscard]] const std::string& SessionId() const noexcept { return _sessionId; }
    // Private: pass it to Client::Reconnect. A new one comes with every (re)connection.
    [[nodiscard]] const std::string& ReconnectionToken() const noexcept { return _reconnectionToken; }

    // The state root made by the factory given at join; filled by the first state.
    [[nodiscard]] SyncRoot& State() noexcept { return *_state; }
    template <class T>
    [[nodiscard]] T* StateAs() noexcept { return dynamic_cast<T*>(_state.get()); }
    [[nodiscard]] bool HasState() const noexcept { return _hasState; }

    // True from the join until the socket is closed.
    [[nodiscard]] bool IsOpen() const noexcept;
    // The reason text of the close frame that ended this room ("" for none or while open).
    [[nodiscard]] const std::string& CloseReason() const noexcept { return _closeReason; }

    // Fire and forget, in order. Every message is also kept (the last
    // MaxKeptMessages of them, numbered per seat) so that ResendAfter can send
    // what the server never read; once closed, a message is only kept.
    void Send(std::string_view name, const Payload& payload = {});
    // This room is `previous`'s seat taken back by Client::Reconnect: takes
    // over its kept messages and numbering and sends, in order, those the
    // server had not read (the Joined frame says how many it had): how many
    // were sent again, and how many of those unread were no longer kept
    // (more than MaxKeptMessages behind) and are lost.
    struct Resent {
        std::uint64_t resent = 0;
        std::uint64_t lost = 0;
    };
    Resent ResendAfter(Room& previous);
    // Messages sent into this seat so far (over its reconnections) and how many of them the server had read at this join.
    [[nodiscard]] std::uint64_t MessagesSent() const noexcept { return _messagesSent; }
    [[nodiscard]] std::uint64_t MessagesReceivedAtJoin() const noexcept { return _messagesReceivedAtJoin; }
    // The last this many messages are kept: a cut of 20 s (the idle timeout)
    // at 30 messages a second fits with room to spare.
    static constexpr std::size_t MaxKeptMessages = 1024;
    // Tells the server whether the player left by choice, then the server
    // closes (left fires with 1000). Does nothing when already closed.
    void Leave(bool consented = true);

    // error(code, message): server error frames and refused requests while joined.
    [[nodiscard]] Subscription OnError(std::function<void(int code, const std::string& message)> handler);
    // joined: once, right after the join completion callback has returned.
    [[nodiscard]] Subscription OnJoin(std::function<void()> handler);
    // left(close code): once; 1006 when the transport was lost without a close frame.
    [[nodiscard]] Subscription OnLeave(std::function<void(int code)> handler);
    // state changed(state, isFirst): after a full state or patch has been
    // applied; isFirst only for the first state of this connection.
    [[nodiscard]] Subscription OnStateChange(std::function<void(SyncRoot& state, bool isFirst)> handler);
    // Named messages from the room, in stream order with the state changes.
    [[nodiscard]] Subscription OnMessage(std::function<void(const std::string& name, const Payload& payload)> handler);

    // Drops every handler of the five events (the room's "unregister all").
    void RemoveAllHandlers() noexcept;

private:
    friend class Detail::RoomSession;
    Room(std::shared_ptr<Detail::RoomSession> session, std::unique_ptr<SyncRoot> state);

    std::shared_ptr<Detail::RoomSession> _session;
    std::unique_ptr<SyncRoot> _state;
    struct KeptMessage {
        std::uint64_t number; // 1 for the seat's first message
        Bytes frame;
    };

    std::string _roomId, _roomType, _sessionId, _reconnectionToken, _closeReason;
    bool _hasState = false;
    std::uint64_t _messagesSent = 0;
    std::uint64_t _messagesReceivedAtJoin = 0;
    std::deque<KeptMessage> _kept;
    Event<int, const std::string&> _onError;
    Event<> _onJoin;
    Event<int> _onLeave;
    Event<SyncRoot&, bool> _onStateChange;
    Event<const std::string&, const Payload&> _onMessage;
};

struct ClientSettings {
    // wss: file of trusted certificates (PEM) in addition to the system's; a
    // self-signed server certificate goes here. Host names are verified.
    std::string trustedCertificatesFile;
    bool verifyPeer = true;
    // Resolve + TCP + TLS + WebSocket handshake + join answer.
    std::chrono::milliseconds connectTimeout{10000};
    // A silent server gets a ping after half of this and is dropped (1006) after all of it.
    std::chrono::milliseconds idleTimeout{20000};
    // Full states of a large room can be big; the server's frames are trusted
    // to this size only.
    std::size_t maxInboundFrameBytes = 16u << 20;
};

// Either the joined room or why it could not be joined.
struct JoinResult {
    std::shared_ptr<Room> room;
    RoomError error;
    [[nodiscard]] explicit operator bool() const noexcept { return room != nullptr; }
};
using JoinCallback = std::function<void(JoinResult)>;

// A client of one endpoint, "ws://host:port/path" or "wss://...". Operations
// are asynchronous: the callback runs from a later Poll(), never inside the call.
class Client {
public:
    // Throws std::invalid_argument naming the problem for a malformed endpoint.
    explicit Client(std::string endpoint, ClientSettings settings = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    [[nodiscard]] const std::string& Endpoint() const noexcept;

    // Creates a room of roomType; the server's room type decides its id.
    void Create(std::string roomType, Options options, SyncRootFactory stateFactory, JoinCallback done);
    // Joins a room the server picks for roomName (4212 when it picks none).
    void Join(std::string roomName, Options options, SyncRootFactory stateFactory, JoinCallback done);
    // Joins the room with this id (4212 when there is none).
    void JoinById(std::string roomId, Options options, SyncRootFactory stateFactory, JoinCallback done);
    // Takes the dropped seat back: same session id and entry, a new token, a
    // new Room with a fresh state root whose first state is flagged first.
    void Reconnect(std::string reconnectionToken, SyncRootFactory stateFactory, JoinCallback done);

    // Runs the network work that is ready and delivers callbacks; never blocks.
    // Every client shares one I/O context, so this pumps all of them.
    void Poll();

private:
    std::shared_ptr<Detail::ClientImpl> _impl;
};

// Pumps every client of this process (the frame loop calls it once per frame).
// Returns the number of handlers that ran.
std::size_t Pump();

// One closed room connection, for diagnostics. roomType and roomId are empty
// when the join was never answered; code is the one the room's leave event
// reports (ours when we closed first); reason is the peer's close reason, or
// ours when we closed.
struct CloseReport {
    std::string_view roomType;
    std::string_view roomId;
    int code = 0;
    std::string_view reason;
    bool closedByUs = false;
    bool joined = false;
};
// The process's observer of every closed room connection (the app logs
// them); called from Pump() on the caller's thread. Empty: none.
void SetCloseObserver(std::function<void(const CloseReport&)> observer);

} // namespace Brindlecove::Rooms
