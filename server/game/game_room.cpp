// SPDX-License-Identifier: MIT
#include "server/game/game_room.hpp"

#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "server/core/close_codes.hpp"
#include "server/core/log.hpp"
#include "server/core/metrics.hpp"
#include "server/game/expected_rooms.hpp"
#include "server/protocol/names.hpp"
#include "server/protocol/tables.hpp"
#include "server/rules/cat_mouse.hpp"
#include "server/rules/final_device.hpp"
#include "server/rules/game_world.hpp"
#include "server/rules/magnet.hpp"
#include "server/rules/pipes_and_valves.hpp"
#include "server/rules/puzzle_data.hpp"
#include "server/rules/slider.hpp"
#include "server/rules/uv_light.hpp"
#include "server/rules/valve_pressure.hpp"
#include "server/rules/walkie_talkie.hpp"
#include "server/rules/water_physics.hpp"

namespace Brindlecove::Server {

namespace {

std::string Option(const Rooms::Options& options, std::string_view key)
{
    const auto it = options.find(key);
    return it == options.end() ? std::string() : it->second;
}

int Int(const Rooms::Payload& p, std::string_view key) { return static_cast<int>(*p.GetInt(key)); }
double Float(const Rooms::Payload& p, std::string_view key) { return *p.GetFloat(key); }
bool Bool(const Rooms::Payload& p, std::string_view key) { return *p.GetBool(key); }
std::string_view Text(const Rooms::Payload& p, std::string_view key) { return *p.GetText(key); }

} // namespace

GameRoom::GameRoom(GameServices& services)
    : _services(services), _state(std::make_unique<Network::GameState>()),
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
    _lastStep = Now();
    const auto period = std::chrono::milliseconds(static_cast<long>(1000.0 / _services.stepHz));
    SetInterval(period, [this] { Step(); });
    _services.log.Info("game.created", {{"room", _roomId}});
}

void GameRoom::Step()
{
    const auto now = Now();
    const double seconds = std::chrono::duration<double>(now - _lastStep).count();
    _lastStep = now;
    // A stalled host (debugger, suspended VM) must not fast-forward the devices.
    Rules::StepLevel1(_state->level1(), _services.data, _progress, std::min(seconds, 0.25));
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
    if (!IndexOf(DetectiveNames, character)) {
        return Rooms::JoinDecision::Refuse("Option \"character\" must be \"OldDog\" or \"Ally\".",
                                           Code(CloseCode::BadOptions));
    }
    for (const char* key : {"version", "platform", "name"}) {
        if (Option(options, key).size() > MaxOptionText) {
            return Rooms::JoinDecision::Refuse(std::string("Option \"") + key + "\" is too long.",
                                               Code(CloseCode::BadOptions));
        }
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
    Apply(*isAlly ? Rules::Side::Ally : Rules::Side::OldDog, sessionId, name, payload);
    // A player's action reaches both screens now, not at the next tick (up
    // to 50 ms later at 20 Hz); the rate limit bounds how often this runs.
    BroadcastPatch();
}

void GameRoom::Apply(Rules::Side side, const std::string& sessionId, std::string_view name,
                     const Rooms::Payload& p)
{
    using namespace Rules;
    const PuzzleData& d = _services.data;
    Network::Level1& level = _state->level1();

    if (name == "MovedToLevelPlayerCommand") {
        const std::string scene(Text(p, "level"));
        _state->players().Find(sessionId)->SetLevel(scene);
        _state->SetLevel(scene);
        if (!_sceneReported) {
            _sceneReported = true;
            if (ApplyStartingPoint(level, d, scene)) {
                _services.log.Info("game.starting_point", {{"room", _roomId}, {"scene", scene}});
            }
        }
    } else if (name == "ChangePlayerLocationCommand") {
        SetPlayerLocation(_state->gameWorld(), side, *IndexOf(PlayerStayLocationNames, Text(p, "value")));
    } else if (name == "PlayerKnockedCommand") {
        PlayerKnocked(_state->gameWorld(), side);
    } else if (name == "ChangeWalkieTalkieNumberCommand") {
        ChangeWalkieTalkieNumber(level.walkieTalkie(), d.walkieTalkie, side, Int(p, "change"));
    } else if (name == "ForceSolveWalkieTalkieCommand") {
        ForceSolveWalkieTalkie(level.walkieTalkie(), d.walkieTalkie);
    } else if (name == "SetDoorKnockSolvedCommand") {
        auto& door = level.doorKnock();
        IsAlly(side) ? door.SetSolved1(Bool(p, "value")) : door.SetSolved2(Bool(p, "value"));
    } else if (name == "ForceSolveDoorCommand") {
        level.doorKnock().SetSolved1(true);
        level.doorKnock().SetSolved2(true);
    } else if (name == "SetCraneDirectionCommand") {
        SetCraneDirection(level.magnetCrane(), static_cast<float>(Float(p, "axisX")),
                          static_cast<float>(Float(p, "axisY")));
    } else if (name == "SwitchCraneActivatedCommand") {
        SwitchCraneActivated(level.magnetCrane());
    } else if (name == "SetCraneSolvedCommand") {
        SetCraneSolved(level.magnetCrane());
    } else if (name == "IncrementRecycledCansCommand") {
        IncrementRecycledCans(level.magnetCrane(), d.maxRecycledCans);
    } else if (name == "SwitchMazeMagnetsActivatedCommand") {
        SetMazeMagnets(level.magnetMaze(), *IndexOf(BallMoveDirectionNames, Text(p, "magnetsActivated")));
    } else if (name == "SetMagnetMazeSolvedCommand") {
        SetMazeSolved(level.magnetMaze());
    } else if (name == "SetValveSpeedCommand") {
        SetValveSpeed(level.waterValve(), d.valvePressure, side, Float(p, "speed"));
    } else if (name == "SetPassedWaterParticlesCommand") {
        SetPassedWaterParticles(level.waterPhysics(), d.waterPhysics, side, *p.GetInt("passedParticles"));
    } else if (name == "AddWaterPhysicsPlatformCommand") {
        if (!AddWaterPhysicsPlatform(level.waterPhysics(), d.waterPhysics, Text(p, "index"),
                                     static_cast<float>(Float(p, "rotation")), static_cast<float>(Float(p, "positionX")),
                                     static_cast<float>(Float(p, "positionY")))) {
            (void)_refusals.Refuse("game", _roomId, sessionId, name,
                                   Refusal{RefusalReason::BadPayload, "no room for another platform"});
        }
    } else if (name == "RotateWaterPhysicsPlatformCommand" || name == "MoveXWaterPhysicsPlatformCommand" ||
               name == "MoveYWaterPhysicsPlatformCommand") {
        const PlatformAxis axis = name == "RotateWaterPhysicsPlatformCommand" ? PlatformAxis::Rotation
                                  : name == "MoveXWaterPhysicsPlatformCommand" ? PlatformAxis::X
                                                                               : PlatformAxis::Y;
        if (!MoveWaterPhysicsPlatform(level.waterPhysics(), d.waterPhysics, Text(p, "index"), axis,
                                      Float(p, "change"))) {
            (void)_refusals.Refuse("game", _roomId, sessionId, name,
                                   Refusal{RefusalReason::BadPayload, "member \"index\" names no platform"});
        }
    } else if (name == "MoveCatMouseArrowCommand") {
        MoveCatMouseArrow(level.catMouse(), static_cast<int>(*ParseDecimal(Text(p, "arrowIndex"))),
                          Text(p, "tileIndex"));
    } else if (name == "MoveCatMouseCursorCommand") {
        MoveCatMouseCursor(level.catMouse(), side, Text(p, "tileIndex"));
    } else if (name == "SetCatMouseLevelCommand") {
        SetCatMouseLevel(level.catMouse(), Int(p, "level"));
    } else if (name == "SetCatMouseLevelStartedCommand") {
        SetCatMouseLevelStarted(level.catMouse(), Bool(p, "started"));
    } else if (name == "SetCatMouseSolvedCommand") {
        SetCatMouseSolved(level.catMouse());
    } else if (name == "SetUVLightHoldingCommand") {
        SetUVLightHolding(level.uvLight(), side, Bool(p, "holding"));
    } else if (name == "MoveFinalDeviceArmCommand") {
        SetFinalDeviceArmSpeed(level.finalDevice(), *IndexOf(ArmSymbolNames, Text(p, "index")),
                               static_cast<float>(Float(p, "speed")));
    } else if (name == "SetFinalDeviceHoldingCommand") {
        SetFinalDeviceHolding(level.finalDevice(), d.finalDevice, side, Bool(p, "holding"));
    } else if (name == "MoveBrickCommand") {
        MoveBrick(level.slider(), d.slider, Int(p, "id"));
    } else if (name == "RotateValveCommand") {
        RotateValve(level.pipesAndValves(), d.pipesAndValves, Int(p, "valveIndex"));
    } else if (name == "SetPortalCommand") {
        SetPortal(level.pipesAndValves(), d.pipesAndValves, side, Int(p, "portalIndex"), Text(p, "color"));
    } else if (name == "SetGoalReachedCommand") {
        SetGoalReached(level.pipesAndValves(), Bool(p, "isGoalA"), Bool(p, "reached"));
    } else if (name == "SetWrongGoalReachedCommand") {
        SetWrongGoalReached(level.pipesAndValves(), Bool(p, "isGoalA"), Bool(p, "reached"));
    } else {
        // Known messages that no screen sends and that change nothing here
        // (StartGameCommand, SwitchRoomsPlayerCommand, SetWaterValveOpenCommand,
        // SetPipeFilledCommand, the water-pipes pair): accepted, not applied.
        _services.log.Debug("game.ignored", {{"room", _roomId}, {"message", name}});
    }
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
