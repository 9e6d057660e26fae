// SPDX-License-Identifier: MIT
#include "server/game/game_messages.hpp"

#include "rooms/protocol/payload.hpp"
#include "schema/game_state.hpp"
#include "server/protocol/names.hpp"
#include "server/rules/cat_mouse.hpp"
#include "server/rules/final_device.hpp"
#include "server/rules/game_world.hpp"
#include "server/rules/level1.hpp"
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

int Int(const Rooms::Payload& p, std::string_view key) { return static_cast<int>(*p.GetInt(key)); }
double Float(const Rooms::Payload& p, std::string_view key) { return *p.GetFloat(key); }
bool Bool(const Rooms::Payload& p, std::string_view key) { return *p.GetBool(key); }
std::string_view Text(const Rooms::Payload& p, std::string_view key) { return *p.GetText(key); }

} // namespace

GameMessageOutcome ApplyGameMessage(Schema::GameState& state, const Rules::PuzzleData& d, Rules::Side side,
                                    std::string_view sessionId, std::string_view name, const Rooms::Payload& p,
                                    bool firstScene)
{
    using namespace Rules;
    GameMessageOutcome outcome;
    Schema::Level1& level = state.level1();

    if (name == "MovedToLevelPlayerCommand") {
        const std::string scene(Text(p, "level"));
        if (auto* player = state.players().Find(sessionId)) player->SetLevel(scene);
        state.SetLevel(scene);
        outcome.sceneReported = true;
        if (firstScene) outcome.startingPoint = ApplyStartingPoint(level, d, scene);
    } else if (name == "ChangePlayerLocationCommand") {
        SetPlayerLocation(state.gameWorld(), side, *IndexOf(PlayerStayLocationNames, Text(p, "value")));
    } else if (name == "PlayerKnockedCommand") {
        PlayerKnocked(state.gameWorld(), side);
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
            outcome.refusal = Refusal{RefusalReason::BadPayload, "no room for another platform"};
        }
    } else if (name == "RotateWaterPhysicsPlatformCommand" || name == "MoveXWaterPhysicsPlatformCommand" ||
               name == "MoveYWaterPhysicsPlatformCommand") {
        const PlatformAxis axis = name == "RotateWaterPhysicsPlatformCommand" ? PlatformAxis::Rotation
                                  : name == "MoveXWaterPhysicsPlatformCommand" ? PlatformAxis::X
                                                                               : PlatformAxis::Y;
        if (!MoveWaterPhysicsPlatform(level.waterPhysics(), d.waterPhysics, Text(p, "index"), axis,
                                      Float(p, "change"))) {
            outcome.refusal = Refusal{RefusalReason::BadPayload, "member \"index\" names no platform"};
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
        outcome.ignored = true;
    }
    return outcome;
}

} // namespace Brindlecove::Server
