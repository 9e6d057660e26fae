// SPDX-License-Identifier: MIT
#include "server/protocol/tables.hpp"

#include "server/protocol/names.hpp"
#include "server/rules/puzzle_data.hpp"

#include <string>
#include <vector>

namespace Brindlecove::Server {

namespace {

template <std::size_t N>
std::vector<std::string> Names(const std::array<std::string_view, N>& names)
{
    return {names.begin(), names.end()};
}

// A float member nobody should ever exceed; bounds NaN, infinities and
// absurd values without guessing the scene's own limits.
constexpr double AnyFloat = 1.0e6;

} // namespace

MessageTable GameMessageTable(const Rules::PuzzleData& d, bool development)
{
    MessageTable t;
    auto add = [&t](std::string name, std::vector<MemberDefinition> members = {}) {
        t.Add(MessageDefinition{std::move(name), std::move(members)});
    };
    const auto& wp = d.waterPhysics;
    const double platformSpan = std::max(wp.positionMax - wp.positionMin, wp.rotationMax - wp.rotationMin);

    add("SwitchRoomsPlayerCommand");
    add("MovedToLevelPlayerCommand", {TextMember("level", MaxSceneName)});
    add("StartGameCommand", {EnumMember("level", Names(LoadableLevelNames))});
    add("ChangeWalkieTalkieNumberCommand",
        {IntMember("change", -d.walkieTalkie.maxChange, d.walkieTalkie.maxChange), SideMember("isNumber1")});
    add("SetDoorKnockSolvedCommand", {BoolMember("value"), SideMember("isSolved1")});
    add("SetWaterValveOpenCommand");
    add("SetCraneDirectionCommand", {FloatMember("axisX", -1.0, 1.0), FloatMember("axisY", -1.0, 1.0)});
    add("SwitchCraneActivatedCommand");
    add("SetCraneSolvedCommand");
    add("SetValveSpeedCommand", {FloatMember("speed", -AnyFloat, AnyFloat), SideMember("isPlayerA")});
    add("SetPipeFilledCommand", {BoolMember("filled"), SideMember("isPlayerA")});
    add("SwitchMazeMagnetsActivatedCommand", {EnumMember("magnetsActivated", Names(BallMoveDirectionNames))});
    add("SetMagnetMazeSolvedCommand");
    add("SetPassedWaterParticlesCommand", {IntMember("passedParticles", 0, 1'000'000)});
    add("AddWaterPhysicsPlatformCommand",
        {TextMember("index", wp.maxIndexLength), FloatMember("rotation", wp.rotationMin, wp.rotationMax),
         FloatMember("positionX", wp.positionMin, wp.positionMax),
         FloatMember("positionY", wp.positionMin, wp.positionMax)});
    for (const char* name : {"RotateWaterPhysicsPlatformCommand", "MoveXWaterPhysicsPlatformCommand",
                             "MoveYWaterPhysicsPlatformCommand"}) {
        add(name, {TextMember("index", wp.maxIndexLength), FloatMember("change", -platformSpan, platformSpan)});
    }
    add("SetWaterPipesSolvedCommand");
    add("SetWaterPipesSendingCommand", {TextMember("index", wp.maxIndexLength), BoolMember("value")});
    add("MoveCatMouseArrowCommand", {DecimalMember("arrowIndex", 0, d.catMouse.arrowCount - 1),
                                     DecimalMember("tileIndex", -1, d.catMouse.maxTileIndex)});
    add("SetCatMouseLevelCommand", {IntMember("level", 0, d.catMouse.maxLevel)});
    add("SetCatMouseSolvedCommand");
    add("SetCatMouseLevelStartedCommand", {BoolMember("started")});
    add("MoveCatMouseCursorCommand",
        {DecimalMember("tileIndex", -1, d.catMouse.maxTileIndex), SideMember("cursor1")});
    add("SetUVLightHoldingCommand", {BoolMember("holding"), SideMember("isPlayer1")});
    add("MoveFinalDeviceArmCommand", {EnumMember("index", Names(ArmSymbolNames)), FloatMember("speed", -1.0, 1.0)});
    add("MoveBrickCommand", {IntMember("id", 0, static_cast<std::int64_t>(d.slider.bricks.size()) - 1)});
    add("SetFinalDeviceHoldingCommand", {BoolMember("holding"), SideMember("isPlayer1")});
    add("RotateValveCommand", {IntMember("valveIndex", 0, d.pipesAndValves.valveCount - 1)});
    add("SetPortalCommand", {IntMember("portalIndex", 0, d.pipesAndValves.portalCount - 1),
                             EnumMember("color", d.pipesAndValves.colors)});
    add("SetGoalReachedCommand", {BoolMember("isGoalA"), BoolMember("reached")});
    add("SetWrongGoalReachedCommand", {BoolMember("isGoalA"), BoolMember("reached")});
    add("IncrementRecycledCansCommand");
    add("ChangePlayerLocationCommand",
        {EnumMember("value", Names(PlayerStayLocationNames)), SideMember("isPlayer1")});
    add("PlayerKnockedCommand");
    if (development) {
        add("ForceSolveWalkieTalkieCommand");
        add("ForceSolveDoorCommand");
    }
    return t;
}

MessageTable LobbyMessageTable()
{
    MessageTable t;
    auto add = [&t](std::string name, std::vector<MemberDefinition> members = {}) {
        t.Add(MessageDefinition{std::move(name), std::move(members)});
    };
    add("SwitchRoomsPlayerCommand");
    add("GetAllocationCommand", {Optional(IntMember("retry", 0, 1000))});
    add("SetStartingLevelCommand", {EnumMember("level", Names(LoadableLevelNames))});
    add("SetConnectionStatusPlayerCommand", {EnumMember("status", Names(ConnectionStatusNames))});
    add("ChooseCharacterCommand", {EnumMember("character", {"OldDog", "Ally", ""})});
    add("SetReadyCommand");
    return t;
}

} // namespace Brindlecove::Server
