// SPDX-License-Identifier: MIT
#include "server/game/game_room.hpp"

#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "server/core/close_codes.hpp"
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"
#include "server/game/expected_rooms.hpp"
#include "server/game/game_messages.hpp"
#include "schema/messages/names.hpp"
#include "server/protocol/tables.hpp"
#include "server/rules/puzzle_data.hpp"

#include <algorithm>

namespace Brindlecove::Server {

namespace {

std::string Option(const Rooms::Options& options, std::string_view key)
{
    const auto it = options.find(key);
    return it == options.end() ? std::string() : it->second;
}

} // namespace

GameRoom::GameRoom(GameServices& services)
    : _services(services), _state(std::make_unique<Schema::GameState>()),
      _refusals(services.log, services.metrics, services.maxRefused)
{
    _services.rooms.Add(*this);
    _services.metrics.gameRooms.fetch_add(1, std::memory_order_relaxed);
}

GameRoom::~GameRoom()
{
    if (!_disposed) {
        _services.metrics.gameRooms.fetch_sub(1, std::memory_order_relaxed);
        if (_allocated && _services.released) _services.released(_roomId);
    }
    _services.rooms.Remove(*this);
}

Rooms::SyncRoot& GameRoom::State() { return *_state; }

void GameRoom::OnCreate(const Rooms::Options&)
{
    _roomId = RoomId();
    _fromExpectation = _services.expected.Take(_roomId, Now());
    _allocated = _fromExpectation || _services.allowAnyRoomId;
    if (!_allocated) {
        _services.log.Warn("game.not_allocated", {{"room", _roomId}});
        return;
    }
    Rules::InitLevel1(_state->level1(), _services.data);
    WakeSteps();
    _services.log.Info("game.created", {{"room", _roomId}});
}

bool GameRoom::OnRestore(const Rooms::RoomImage& image, std::string& refusal)
{
    _roomId = RoomId();
    const auto refuse = [this, &refusal](std::string_view reason) {
        refusal = reason;
        // OnDispose counts the players off: none were counted on.
        _state = std::make_unique<Schema::GameState>();
        return false;
    };
    if (!_state->LoadFull(image.state)) return refuse("the state does not decode");
    // Every seat is a player of the state with the detective the seat names,
    // each detective once: the rules act for a side by the sender's detective.
    auto& players = _state->players();
    std::vector<std::string> detectives;
    for (const auto& seat : image.seats) {
        const auto* player = players.Find(seat.sessionId);
        const std::string character = player ? player->character().value_or("") : std::string();
        if (!player || character != seat.role || !Schema::Messages::IndexOf(Schema::Messages::DetectiveNames, character) ||
            std::find(detectives.begin(), detectives.end(), character) != detectives.end()) {
            return refuse("a seat does not match its player");
        }
        detectives.push_back(character);
    }
    if (players.Count() != image.seats.size()) return refuse("a player has no seat");
    _allocated = true;
    _everJoined = true;
    // The scene that chose the starting point was reported before the restart.
    _sceneReported = !_state->level().value_or("").empty();
    _services.metrics.gameClients.fetch_add(static_cast<std::int64_t>(players.Count()), std::memory_order_relaxed);
    // An arm or a pressure may have been moving when the image was taken.
    WakeSteps();
    _services.log.Info("game.restored", {{"room", _roomId}, {"players", static_cast<std::uint64_t>(players.Count())}});
    return true;
}

std::string GameRoom::SeatRole(const Rooms::RoomClient& client) const
{
    const auto* player = _state->players().Find(client.SessionId());
    return player ? player->character().value_or("") : std::string();
}

bool GameRoom::OnStep(double seconds)
{
    // A stalled host (debugger, suspended VM) must not fast-forward the devices.
    try {
        return Rules::StepLevel1(_state->level1(), _services.data, _progress, std::min(seconds, 0.25));
    } catch (const std::exception& e) {
        Fault("step", e.what());
        return false;
    }
}

void GameRoom::Fault(std::string_view where, std::string_view what)
{
    // Undoing a handler's half would need a copy of the state per message;
    // a throw is a bug of ours, so the room ends instead: both clients are
    // closed with 4009 before the half-changed state reaches them.
    _services.log.Error("game.fault", {{"room", _roomId}, {"where", where}, {"what", what}});
    Disconnect(Code(CloseCode::RoomFault), "the room met a fault");
}

Rooms::JoinDecision GameRoom::OnJoin(Rooms::RoomClient& client, const Rooms::Options& options)
{
    if (!_allocated) {
        return Rooms::JoinDecision::Refuse("This game server was not allocated this room.",
                                           Code(CloseCode::NotAllocated));
    }
    auto& players = _state->players();
    if (players.Count() >= MaxGamePlayers) {
        return Rooms::JoinDecision::Refuse("This game already has two players.", Code(CloseCode::RoomFull));
    }
    const std::string character = Option(options, "character");
    if (!Schema::Messages::IndexOf(Schema::Messages::DetectiveNames, character)) {
        return Rooms::JoinDecision::Refuse("Option \"character\" must be \"OldDog\" or \"Ally\".",
                                           Code(CloseCode::BadOptions));
    }
    // Every rule is written for one Ally and one OldDog: a second Ally would
    // act for the first one's side.
    for (auto [sessionId, seated] : players) {
        if (seated.character().value_or("") == character) {
            return Rooms::JoinDecision::Refuse("This game already has a player as " + character + ".",
                                               Code(CloseCode::BadOptions));
        }
    }
    for (const char* key : {"version", "platform", "name"}) {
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
    const bool host = players.Count() == 0;
    auto& player = players.Emplace(client.SessionId());
    player.SetHost(host);
    player.SetSessionId(client.SessionId());
    player.SetName(Option(options, "name"));
    player.SetCharacter(character);
    player.SetGameVersion(Option(options, "version"));
    player.SetGamePlatform(Option(options, "platform"));
    _everJoined = true;
    _services.metrics.gameClients.fetch_add(1, std::memory_order_relaxed);
    WakeSteps();
    _services.log.Info("game.joined", {{"room", _roomId}, {"session", client.SessionId()}, {"character", character}});
    return Rooms::JoinDecision::Accept();
}

void GameRoom::RemovePlayer(const std::string& sessionId)
{
    if (_state->players().Remove(sessionId)) _services.metrics.gameClients.fetch_sub(1, std::memory_order_relaxed);
    _refusals.Forget(sessionId);
}

void GameRoom::OnLeave(Rooms::RoomClient& client, bool consented)
{
    const std::string sessionId = client.SessionId();
    if (consented) {
        RemovePlayer(sessionId);
        _services.log.Info("game.left", {{"room", _roomId}, {"session", sessionId}});
        return;
    }
    // The entry stays as it is, so the returning client finds its detective.
    _services.log.Info("game.dropped", {{"room", _roomId}, {"session", sessionId}});
    AllowReconnection(client, _services.seatReservationSeconds, [this, sessionId](bool reconnected) {
        if (reconnected) {
            _services.metrics.reconnections.fetch_add(1, std::memory_order_relaxed);
            _services.log.Info("game.reconnected", {{"room", _roomId}, {"session", sessionId}});
        } else {
            RemovePlayer(sessionId);
            _services.log.Info("game.seat_expired", {{"room", _roomId}, {"session", sessionId}});
        }
    });
}

void GameRoom::OnMessage(Rooms::RoomClient& client, std::string_view name, const Rooms::Payload& payload)
{
    _services.metrics.messagesIn.fetch_add(1, std::memory_order_relaxed);
    const std::string& sessionId = client.SessionId();
    const auto* player = _state->players().Find(sessionId);
    std::optional<bool> isAlly;
    if (player != nullptr && player->character()) isAlly = *player->character() == "Ally";
    auto refusal = _services.messages.Check(name, payload, isAlly);
    if (!refusal && !isAlly) refusal = Refusal{RefusalReason::NotAllowed, "the sender has no detective"};
    if (refusal) {
        if (_refusals.Refuse("game", _roomId, sessionId, name, *refusal)) {
            client.Close(Code(CloseCode::TooManyRefused), "too many refused messages");
        }
        return;
    }
    try {
        Apply(*isAlly ? Rules::Side::Ally : Rules::Side::OldDog, sessionId, name, payload);
    } catch (const std::exception& e) {
        Fault(name.substr(0, 64), e.what());
        return;
    }
    // Any message may start a motion (a speed, a hold, the board's last brick):
    // the next step tells whether it did.
    WakeSteps();
    // A player's action reaches both screens now, not at the next tick (up
    // to 50 ms later at 20 Hz); the rate limit bounds how often this runs.
    BroadcastPatch();
}

void GameRoom::Apply(Rules::Side side, const std::string& sessionId, std::string_view name,
                     const Rooms::Payload& payload)
{
    const auto& handlers = _services.handlers != nullptr ? *_services.handlers : Rules::Level1Handlers();
    const GameMessageOutcome outcome =
        ApplyGameMessage(handlers, *_state, _services.data, side, sessionId, name, payload, !_sceneReported);
    if (outcome.sceneReported) _sceneReported = true;
    if (outcome.startingPoint) {
        _services.log.Info("game.starting_point", {{"room", _roomId}, {"scene", _state->level().value_or("")}});
    }
    if (outcome.ignored) _services.log.Debug("game.ignored", {{"room", _roomId}, {"message", name}});
    if (outcome.refusal) (void)_refusals.Refuse("game", _roomId, sessionId, name, *outcome.refusal);
}

void GameRoom::OnDispose()
{
    if (_disposed) return;
    _disposed = true;
    _services.metrics.gameClients.fetch_sub(static_cast<std::int64_t>(_state->players().Count()),
                                            std::memory_order_relaxed);
    _services.metrics.gameRooms.fetch_sub(1, std::memory_order_relaxed);
    if (_fromExpectation && !_everJoined) {
        // Every join was refused (bad options): the host may try again with this id.
        _services.expected.Expect(_roomId, Now());
    } else if (_allocated && _services.released) {
        _services.released(_roomId);
    }
    _services.log.Info("game.disposed", {{"room", _roomId}});
}

std::vector<std::uint8_t> GameRoom::EncodeState() const { return _state->EncodeFull(); }

void GameRoom::CloseAll(std::uint16_t code, std::string_view reason) { Disconnect(code, reason); }

} // namespace Brindlecove::Server
