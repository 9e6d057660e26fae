// SPDX-License-Identifier: MIT
#include "server/lobby/lobby_room.hpp"

#include "rooms/protocol/payload.hpp"
#include "schema/lobby_state.hpp"
#include "server/cluster/allocator.hpp"
#include "server/cluster/invitation_code.hpp"
#include "server/core/close_codes.hpp"
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"
#include "schema/messages/lobby_messages.hpp"
#include "server/protocol/tables.hpp"

#include <stdexcept>

namespace Brindlecove::Server {

namespace {

// Runs a lobby in which two players pick detectives and then ask for a game server. OnJoin checks
// the options and seats a member in the shared state; OnMessage checks each message, Apply
// enforces the host's rights and dispatches to the handler table, and the changes are then
// broadcast. The allocation handler leads to Allocate, which fills in missing detectives and
// writes the server's address into the state for the clients. Refusals from all these stages go
// through _refusals, which decides when a client is closed. The metrics and the invitation code
// taken for a room are given back once, in OnDispose or else in the destructor, with _disposed
// telling which.
std::string Option(const Rooms::Options& options, std::string_view key)
{
    const auto it = options.find(key);
    return it == options.end() ? std::string() : it->second;
}

namespace M = Schema::Messages;

bool IsDetective(std::string_view name) { return M::IndexOf(M::DetectiveNames, name).has_value(); }

// Anything but the second name gives the second name, so an unknown name does too; callers pass a
// valid detective.
std::string OtherDetective(std::string_view name)
{
    return std::string(name == M::DetectiveNames[1] ? M::DetectiveNames[0] : M::DetectiveNames[1]);
}

// A name without a descriptor counts as open to everyone, so this does not replace the message
// check that OnMessage makes first.
bool HostOnly(std::string_view name)
{
    for (const M::MessageDescriptor& descriptor : M::LobbyDescriptors) {
        if (descriptor.name == name) return descriptor.flags.hostOnly;
    }
    return false;
}

} // namespace

// services is kept by reference and used up to the destructor, so it must outlive the room. The
// room id is not recorded here but in OnCreate.
LobbyRoom::LobbyRoom(LobbyServices& services)
    : _services(services), _state(std::make_unique<Schema::LobbyState>()),
      _refusals(services.log, services.metrics, services.maxRefused)
{
    _services.rooms.Add(*this);
    _services.metrics.lobbyRooms.fetch_add(1, std::memory_order_relaxed);
}

LobbyRoom::~LobbyRoom()
{
    // Covers a room destroyed without OnDispose. An empty _roomId means OnCreate did not run, so
    // there is no code to release under it.
    if (!_disposed) {
        _services.metrics.lobbyRooms.fetch_sub(1, std::memory_order_relaxed);
        if (!_roomId.empty()) _services.codes.Release(_roomId, _services.nodeId);
    }
    // Needed in both cases, since OnDispose leaves the room registered.
    _services.rooms.Remove(*this);
}

Rooms::SyncRoot& LobbyRoom::State() { return *_state; }

// The claim is recorded under nodeId, and OnDispose releases _roomId under the same nodeId. The
// room opened for a code must therefore carry that code as its id, or the code stays taken.
std::string LobbyRoom::ClaimNewCode(LobbyServices& services)
{
    // 36^6 codes: a clash is rare, eight tries make failing to find one
    // practically impossible while the host checks its own rooms as well.
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string code = NewInvitationCode();
        if (services.codes.Claim(code, services.nodeId)) return code;
    }
    throw std::runtime_error("no free invitation code after 8 draws");
}

void LobbyRoom::OnCreate(const Rooms::Options& options)
{
    // The creator's detective when the game starts before anyone chose.
    if (const std::string first = Option(options, "defaultFirstPlayer"); IsDetective(first)) {
        _defaultFirstPlayer = first;
    }
    _roomId = RoomId();
    _services.log.Info("lobby.created", {{"room", _roomId}, {"defaultFirstPlayer", _defaultFirstPlayer}});
}

// Every refusal comes before the first change to the state or the metrics, so a refused client
// leaves nothing to undo.
Rooms::JoinDecision LobbyRoom::OnJoin(Rooms::RoomClient& client, const Rooms::Options& options)
{
    auto& players = _state->players();
    // A member whose connection dropped still counts while the seat is reserved. With one player
    // connected and one dropped, a third is refused until the reservation runs out.
    if (players.Count() >= MaxLobbyMembers) {
        _services.log.Info("lobby.full", {{"room", RoomId()}, {"session", client.SessionId()}});
        return Rooms::JoinDecision::Refuse("This lobby already has two players.", Code(CloseCode::RoomFull));
    }
    for (const char* key : {"name", "version", "platform"}) {
        // A missing option reads as empty text. The length limit counts bytes, not characters.
        const std::string value = Option(options, key);
        if (value.size() > MaxOptionText || !IsCleanText(value)) {
            return Rooms::JoinDecision::Refuse(std::string("Option \"") + key + "\" is too long or not UTF-8 text.",
                                               Code(CloseCode::BadOptions));
        }
    }
    // The partner's screen shows the name.
    if (!IsDisplayText(Option(options, "name"))) {
        return Rooms::JoinDecision::Refuse(
            "Option \"name\" holds a direction override or a zero-width character.", Code(CloseCode::BadOptions));
    }
    // The host is the first member ever seated. _hostSessionId is not cleared when that member
    // leaves, so the role does not pass on: if A hosts, B joins and A leaves, a later C is not
    // host either.
    const bool host = players.Count() == 0 && _hostSessionId.empty();
    // Keyed by session id, the key that Apply and RemoveMember look up later.
    auto& member = players.Emplace(client.SessionId());
    member.SetHost(host);
    member.SetSessionId(client.SessionId());
    member.SetName(Option(options, "name"));
    // Empty means no choice yet; Allocate treats it the same as an unset value.
    member.SetCharacter(std::string());
    member.SetConnectionStatus(std::string());
    member.SetGameVersion(Option(options, "version"));
    member.SetGamePlatform(Option(options, "platform"));
    member.SetReady(false);
    if (host) _hostSessionId = client.SessionId();
    _services.metrics.lobbyClients.fetch_add(1, std::memory_order_relaxed);
    _services.log.Info("lobby.joined", {{"room", RoomId()}, {"session", client.SessionId()}, {"host", host}});
    return Rooms::JoinDecision::Accept();
}

void LobbyRoom::RemoveMember(const std::string& sessionId)
{
    // The gauge goes down only if a member was really removed, so a second call for the same
    // session does not count twice.
    if (_state->players().Remove(sessionId)) {
        _services.metrics.lobbyClients.fetch_sub(1, std::memory_order_relaxed);
    }
    _refusals.Forget(sessionId);
}

void LobbyRoom::OnLeave(Rooms::RoomClient& client, bool consented)
{
    // Copied because the reconnection callback runs later and must not depend on the client
    // object.
    const std::string sessionId = client.SessionId();
    if (consented) {
        RemoveMember(sessionId);
        _services.log.Info("lobby.left", {{"room", RoomId()}, {"session", sessionId}});
        return;
    }
    _services.log.Info("lobby.dropped", {{"room", RoomId()}, {"session", sessionId}});
    // The member stays in the state while the seat is reserved, with detective and ready flag
    // intact. A reconnection thus has nothing to restore and lobbyClients does not change; only an
    // expired seat goes through RemoveMember.
    AllowReconnection(client, _services.seatReservationSeconds, [this, sessionId](bool reconnected) {
        if (reconnected) {
            _services.metrics.reconnections.fetch_add(1, std::memory_order_relaxed);
            _services.log.Info("lobby.reconnected", {{"room", RoomId()}, {"session", sessionId}});
        } else {
            RemoveMember(sessionId);
            _services.log.Info("lobby.seat_expired", {{"room", RoomId()}, {"session", sessionId}});
        }
    });
}

void LobbyRoom::OnMessage(Rooms::RoomClient& client, std::string_view name, const Rooms::Payload& payload)
{
    _services.metrics.messagesIn.fetch_add(1, std::memory_order_relaxed);
    // A message refused here does not reach Apply, so it changes no state and triggers no
    // broadcast.
    if (auto refusal = _services.messages.Check(name, payload, std::nullopt)) {
        // Refuse returns true once this client has been refused too often; until then the message
        // is just dropped.
        if (_refusals.Refuse("lobby", RoomId(), client.SessionId(), name, *refusal)) {
            client.Close(Code(CloseCode::TooManyRefused), "too many refused messages");
        }
        return;
    }
    Apply(client, name, payload);
    BroadcastPatch(); // as in the game room: no tick of delay for a button press
}

// Lives for one dispatch. The handlers capture nothing, so this is how they reach the room and the
// sender, and how they hand a refusal back for Apply to count.
struct LobbyRoom::MessageContext {
    LobbyRoom& room;
    Schema::LobbyPlayer& member;
    std::optional<Refusal> refusal; // what only the state can tell
};

bool LobbyRoom::PartnerHolds(const Schema::LobbyPlayer& member, std::string_view character) const
{
    for (auto [sessionId, other] : _state->players()) {
        // Members are told apart by address, so the sender's own choice is not a clash. An unset
        // detective compares as empty text, so asking for "" would match a partner who has not
        // chosen; callers must rule that out.
        if (&other != &member && other.character().value_or("") == character) return true;
    }
    return false;
}

const Handlers<LobbyRoom::MessageContext>& LobbyRoom::LobbyHandlers()
{
    // Built on first use and then shared by all lobby rooms, which works because the handlers keep
    // no room of their own.
    static const Handlers<MessageContext> handlers = [] {
        Handlers<MessageContext> h;
        h.On<M::ChooseCharacter>([](MessageContext& c, const M::ChooseCharacter& m) {
            // An empty choice clears the sender's detective and is accepted even if the partner
            // has none either. Choosing the detective one already has passes too.
            if (!m.character.empty() && c.room.PartnerHolds(c.member, m.character)) {
                c.refusal = Refusal{RefusalReason::NotAllowed, "the partner plays that detective"};
                return;
            }
            c.member.SetCharacter(std::string(m.character));
        });
        // A toggle: the message carries no wanted value, so sending it twice returns to the
        // starting state.
        h.On<M::SetReady>([](MessageContext& c, const M::SetReady&) { c.member.SetReady(!c.member.ready()); });
        h.On<M::SwitchRoomsPlayer>([](MessageContext& c, const M::SwitchRoomsPlayer&) {
            auto& players = c.room._state->players();
            // With a single member there is nobody to swap with and the message does nothing.
            if (players.Count() == 2) {
                auto& a = (*players.begin()).second;
                auto& b = (*++players.begin()).second;
                // A copy, since the next line overwrites a's value. Swapping cannot create a
                // duplicate, so PartnerHolds is not asked; a chosen and an empty slot simply trade
                // places.
                const Rooms::Text first = a.character();
                a.SetCharacter(b.character());
                b.SetCharacter(first);
            }
        });
        h.On<M::SetStartingLevel>([](MessageContext& c, const M::SetStartingLevel& m) {
            c.room._state->SetStartingLevel(std::string(m.level));
        });
        h.On<M::SetConnectionStatusPlayer>([](MessageContext& c, const M::SetConnectionStatusPlayer& m) {
            c.member.SetConnectionStatus(std::string(m.status));
        });
        h.On<M::GetAllocation>([](MessageContext& c, const M::GetAllocation& m) {
            // Only the presence of retry counts: a retry field holding false still makes this a
            // retry.
            c.refusal = c.room.Allocate(m.retry.has_value());
        });
        return h;
    }();
    return handlers;
}

void LobbyRoom::Apply(Rooms::RoomClient& client, std::string_view name, const Rooms::Payload& payload)
{
    auto* member = _state->players().Find(client.SessionId());
    // A sender without a seat in the state is ignored and not counted as refused.
    if (member == nullptr) return;
    // Starting and the starting point are the host's buttons alone.
    if (HostOnly(name) && client.SessionId() != _hostSessionId) {
        if (_refusals.Refuse("lobby", RoomId(), client.SessionId(), name,
                             Refusal{RefusalReason::NotAllowed, "only the lobby's host may send it"})) {
            client.Close(Code(CloseCode::TooManyRefused), "too many refused messages");
        }
        return;
    }
    MessageContext context{*this, *member, std::nullopt};
    (void)LobbyHandlers().Dispatch(context, name, payload);
    // Handler refusals are counted here, after the dispatch, in the same place as those from the
    // message check and the host rule.
    if (context.refusal && _refusals.Refuse("lobby", RoomId(), client.SessionId(), name, *context.refusal)) {
        client.Close(Code(CloseCode::TooManyRefused), "too many refused messages");
    }
}

// Returns a refusal only when both members hold the same detective. A full cluster is not the
// client's mistake, so it is reported through the allocation state and does not count against the
// sender.
std::optional<Refusal> LobbyRoom::Allocate(bool retry)
{
    // A member without a choice takes the detective the partner left free;
    // when nobody chose, the creator plays defaultFirstPlayer, the guest the other.
    std::vector<std::string> characters;
    for (auto [sessionId, member] : _state->players()) {
        const bool chosen = member.character().has_value() && !member.character()->empty();
        if (!chosen) {
            const bool host = sessionId == _hostSessionId;
            const std::string preferred = host ? _defaultFirstPlayer : OtherDetective(_defaultFirstPlayer);
            // Each choice is stored at once, so the second member sees what the first was given.
            // With default A and nobody choosing, the host gets A and the guest B; if the guest
            // already took A, the host gets B. Two guests left without the host both prefer B, and
            // the second falls back to A.
            member.SetCharacter(PartnerHolds(member, preferred) ? OtherDetective(preferred) : preferred);
        }
        characters.push_back(member.character().value_or(""));
    }
    // A game room seats each detective once; the lobby refuses a taken
    // choice, so this is a last guard (say, a state from before that rule).
    if (characters.size() == 2 && characters[0] == characters[1]) {
        return Refusal{RefusalReason::NotAllowed, "both members play " + characters[0]};
    }
    _state->SetGameStarted(true);
    // A retry names the server handed out last. _lastServerId changes only on success, so after a
    // first answer s1 and a retry that found no capacity, the next retry still passes s1.
    const auto result =
        _services.allocator.Allocate(RoomId(), retry ? _lastServerId : std::string(), std::chrono::steady_clock::now());
    auto& allocation = _state->allocation();
    // The clock is an optional callback; without one the time is left as empty text. It is written
    // for both outcomes.
    allocation.SetUpdatedAt(_services.isoNow ? _services.isoNow() : std::string());
    if (result.allocated) {
        _lastServerId = result.serverId;
        allocation.SetStatus(std::string("allocated"));
        allocation.SetIp(result.address);
        allocation.SetPort(result.port);
        allocation.SetSecure(result.secure);
        _services.metrics.Allocation(AllocationOutcome::Allocated);
    } else {
        allocation.SetStatus(std::string("capacity-full"));
        // Clears what an earlier success left, so clients do not see an old address beside the new
        // status.
        allocation.SetIp(std::string());
        allocation.SetPort(0);
        allocation.SetSecure(false);
        _services.metrics.Allocation(AllocationOutcome::CapacityFull);
    }
    _services.log.Info("lobby.allocation", {{"room", RoomId()},
                                            {"retry", retry},
                                            {"status", result.allocated ? "allocated" : "capacity-full"},
                                            {"server", result.serverId}});
    return std::nullopt;
}

void LobbyRoom::OnDispose()
{
    // Makes a second call harmless and tells the destructor that the gauges and the code are
    // already settled.
    if (_disposed) return;
    _disposed = true;
    // Members still seated did not pass through RemoveMember, so they are taken off the gauge
    // together: a lobby disposed with two members lowers it by 2.
    _services.metrics.lobbyClients.fetch_sub(static_cast<std::int64_t>(_state->players().Count()),
                                             std::memory_order_relaxed);
    _services.metrics.lobbyRooms.fetch_sub(1, std::memory_order_relaxed);
    _services.codes.Release(_roomId, _services.nodeId);
    _services.log.Info("lobby.disposed", {{"room", _roomId}});
}

// Encodes the whole state, not the changes since the last broadcast, so the result can be read
// without any earlier patch.
std::vector<std::uint8_t> LobbyRoom::EncodeState() const { return _state->EncodeFull(); }

void LobbyRoom::CloseAll(std::uint16_t code, std::string_view reason) { Disconnect(code, reason); }

} // namespace Brindlecove::Server
