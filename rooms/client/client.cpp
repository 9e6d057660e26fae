// SPDX-License-Identifier: MIT
#include "rooms/client/client.hpp"

#include "rooms/client/client_io.hpp"
#include "rooms/client/room_session.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace Brindlecove::Rooms {

// Turns the public room and client calls into frames for a RoomSession, and keeps numbered copies
// of sent messages so that a seat taken back can get the unread ones again. The join operations
// encode their request, and Start wraps it with the state factory and callback in a session that
// Connect gives a socket. The session later creates the Room, which holds it by shared pointer and
// sends and leaves through it. Callbacks wait until Poll or Pump runs the shared I/O. After a
// Reconnect the caller hands the old Room to ResendAfter on the new one.
Room::Room(std::shared_ptr<Detail::RoomSession> session, std::unique_ptr<SyncRoot> state)
    : _session(std::move(session)), _state(std::move(state)) {}

// Dropping the last reference to a joined room leaves it as if by choice; after a Leave or a close
// the session ignores the call.
Room::~Room() {
    if (_session) _session->RoomReleased();
}

bool Room::IsOpen() const noexcept { return _session && _session->IsOpen(); }
void Room::Send(std::string_view name, const Payload& payload) {
    Bytes frame = EncodeMessageFrame(FrameKind::Message, name, payload);
    ++_messagesSent;
    // The frame is copied here before it is moved into SendFrame. Since SendFrame drops it unless
    // joined, this copy is what a later ResendAfter relies on.
    _kept.push_back(KeptMessage{_messagesSent, frame});
    if (_kept.size() > MaxKeptMessages) _kept.pop_front();
    _session->SendFrame(std::move(frame));
}

Room::Resent Room::ResendAfter(Room& previous) {
    if (&previous == this) return {};
    _messagesSent = previous._messagesSent;
    // Taking over the old numbering keeps this seat's count in step with the server's, which runs
    // on over reconnections.
    _kept = std::exchange(previous._kept, {});
    // The server's count never runs ahead of what was sent; a count from a
    // server that lost its own cannot make this resend more than was kept.
    const std::uint64_t received = std::min(_messagesReceivedAtJoin, _messagesSent);
    while (!_kept.empty() && _kept.front().number <= received) _kept.pop_front();
    const std::uint64_t firstKept = _kept.empty() ? _messagesSent + 1 : _kept.front().number;
    // With 2000 sent, 977 to 2000 kept and 900 received, firstKept is 977, so 76 are lost and 1024
    // are sent again. With nothing kept and all received, firstKept is one past the last number
    // and lost is 0.
    const std::uint64_t lost = firstKept - received - 1;
    // Frames are copied, not moved, so they stay kept for a further reconnection.
    for (const KeptMessage& message : _kept) _session->SendFrame(message.frame);
    return Resent{_kept.size(), lost};
}
void Room::Leave(bool consented) { _session->Leave(consented); }

Subscription Room::OnError(std::function<void(int, const std::string&)> handler) { return _onError.Add(std::move(handler)); }
Subscription Room::OnJoin(std::function<void()> handler) { return _onJoin.Add(std::move(handler)); }
Subscription Room::OnLeave(std::function<void(int)> handler) { return _onLeave.Add(std::move(handler)); }
Subscription Room::OnStateChange(std::function<void(SyncRoot&, bool)> handler) { return _onStateChange.Add(std::move(handler)); }
Subscription Room::OnMessage(std::function<void(const std::string&, const Payload&)> handler) {
    return _onMessage.Add(std::move(handler));
}

void Room::RemoveAllHandlers() noexcept {
    _onError.Clear();
    _onJoin.Clear();
    _onLeave.Clear();
    _onStateChange.Clear();
    _onMessage.Clear();
}

namespace {

void Start(const std::shared_ptr<Detail::ClientImpl>& client, Bytes request, SyncRootFactory stateFactory, JoinCallback done) {
    // Thrown to the caller at once, before a session or socket exists, unlike network failures,
    // which arrive through done.
    if (!stateFactory) throw std::invalid_argument("Rooms::Client: a join needs a state factory (it makes the room's state root)");
    if (!done) done = [](JoinResult) {};
    auto session = std::make_shared<Detail::RoomSession>(std::move(request), std::move(stateFactory), std::move(done));
    Detail::Connect(client, session);
}

} // namespace

Client::Client(std::string endpoint, ClientSettings settings) {
    std::string why;
    auto parsed = ParseEndpoint(endpoint, &why);
    if (!parsed) throw std::invalid_argument("Rooms::Client: endpoint '" + endpoint + "': " + why);
    // The endpoint is moved only now because the error text above still needs it.
    _impl = Detail::MakeClientImpl(std::move(endpoint), std::move(*parsed), std::move(settings));
}

Client::~Client() = default;

const std::string& Client::Endpoint() const noexcept { return Detail::EndpointOf(*_impl); }

void Client::Create(std::string roomType, Options options, SyncRootFactory stateFactory, JoinCallback done) {
    Start(_impl, EncodeClientFrame(CreateFrame{std::move(roomType), std::move(options)}), std::move(stateFactory), std::move(done));
}

void Client::Join(std::string roomName, Options options, SyncRootFactory stateFactory, JoinCallback done) {
    Start(_impl, EncodeClientFrame(JoinByNameFrame{std::move(roomName), std::move(options)}), std::move(stateFactory), std::move(done));
}

void Client::JoinById(std::string roomId, Options options, SyncRootFactory stateFactory, JoinCallback done) {
    Start(_impl, EncodeClientFrame(JoinByIdFrame{std::move(roomId), std::move(options)}), std::move(stateFactory), std::move(done));
}

void Client::Reconnect(std::string reconnectionToken, SyncRootFactory stateFactory, JoinCallback done) {
    Start(_impl, EncodeClientFrame(ReconnectFrame{std::move(reconnectionToken)}), std::move(stateFactory), std::move(done));
}

void Client::Poll() { Pump(); }

std::size_t Pump() { return Detail::PollClientIo(); }

} // namespace Brindlecove::Rooms
