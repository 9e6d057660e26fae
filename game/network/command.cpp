// SPDX-License-Identifier: MIT
#include "game/network/command.hpp"

#include "game/flow/player/player.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"

#include <string>

namespace Brindlecove::Network {

namespace {

using Rooms::Payload;

void Send(std::string_view name, const Payload& payload = {})
{
    if (!NetworkManager::IsInRoom())
        return;
    if (Rooms::Room* room = NetworkManager::Room())
        room->Send(name, payload);
}

bool LocalIsAlly()
{
    const Player* player = Player::localPlayer();
    return player != nullptr && player->detective == Detective::Ally;
}

} // namespace

void Command::PlayerCommands::SwitchRoomsPlayerCommand() { Send("SwitchRoomsPlayerCommand"); }

void Command::PlayerCommands::MovedToLevelPlayerCommand(std::string_view currentSceneName)
{
    Send("MovedToLevelPlayerCommand", Payload().Set("level", currentSceneName));
}

void Command::GameCommands::StartGameCommand(LoadableLevel level)
{
    Send("StartGameCommand", Payload().Set("level", ToName(level)));
}

void Command::Level1::ChangeWalkieTalkieNumberCommand(int change)
{
    Send("ChangeWalkieTalkieNumberCommand", Payload().Set("change", change).Set("isNumber1", LocalIsAlly()));
}

void Command::Level1::ForceSolveWalkieTalkieCommand() { Send("ForceSolveWalkieTalkieCommand"); }

void Command::Level1::SetDoorKnockSolvedCommand(bool value)
{
    Send("SetDoorKnockSolvedCommand", Payload().Set("value", value).Set("isSolved1", LocalIsAlly()));
}

void Command::Level1::ForceSolveDoorCommand() { Send("ForceSolveDoorCommand"); }

void Command::Level1::SetWaterValveOpenCommand() { Send("SetWaterValveOpenCommand"); }

void Command::Level1::SetCraneDirectionCommand(float axisX, float axisY)
{
    Send("SetCraneDirectionCommand", Payload().Set("axisX", axisX).Set("axisY", axisY));
}

void Command::Level1::SwitchCraneActivatedCommand() { Send("SwitchCraneActivatedCommand"); }

void Command::Level1::SetCraneSolvedCommand() { Send("SetCraneSolvedCommand"); }

void Command::Level1::SetValveSpeedCommand(float speed)
{
    Send("SetValveSpeedCommand", Payload().Set("speed", speed).Set("isPlayerA", LocalIsAlly()));
}

void Command::Level1::SetPipeFilledCommand(bool filled)
{
    Send("SetPipeFilledCommand", Payload().Set("filled", filled).Set("isPlayerA", LocalIsAlly()));
}

void Command::Level1::SwitchMazeMagnetsActivatedCommand(Brindlecove::Level1::Magnet::BallMoveDirection magnetsActivated)
{
    Send("SwitchMazeMagnetsActivatedCommand", Payload().Set("magnetsActivated", ToName(magnetsActivated)));
}

void Command::Level1::SetMagnetMazeSolvedCommand() { Send("SetMagnetMazeSolvedCommand"); }

void Command::Level1::SetPassedWaterParticlesCommand(int passedParticles)
{
    Send("SetPassedWaterParticlesCommand", Payload().Set("passedParticles", passedParticles));
}

void Command::Level1::AddWaterPhysicsPlatformCommand(std::string_view index, float rotation, float positionX,
                                                     float positionY)
{
    Send("AddWaterPhysicsPlatformCommand", Payload()
                                               .Set("index", index)
                                               .Set("rotation", rotation)
                                               .Set("positionX", positionX)
                                               .Set("positionY", positionY));
}

void Command::Level1::RotateWaterPhysicsPlatformCommand(std::string_view index, float change)
{
    Send("RotateWaterPhysicsPlatformCommand", Payload().Set("index", index).Set("change", change));
}

void Command::Level1::MoveXWaterPhysicsPlatformCommand(std::string_view index, float change)
{
    Send("MoveXWaterPhysicsPlatformCommand", Payload().Set("index", index).Set("change", change));
}

void Command::Level1::MoveYWaterPhysicsPlatformCommand(std::string_view index, float change)
{
    Send("MoveYWaterPhysicsPlatformCommand", Payload().Set("index", index).Set("change", change));
}

void Command::Level1::SetWaterPipesSolvedCommand() { Send("SetWaterPipesSolvedCommand"); }

void Command::Level1::SetWaterPipesSendingCommand(std::string_view index, bool value)
{
    Send("SetWaterPipesSendingCommand", Payload().Set("index", index).Set("value", value));
}

void Command::Level1::MoveCatMouseArrowCommand(std::string_view arrowIndex, int tileIndex)
{
    Send("MoveCatMouseArrowCommand", Payload().Set("arrowIndex", arrowIndex).Set("tileIndex", std::to_string(tileIndex)));
}

void Command::Level1::SetCatMouseLevelCommand(int level)
{
    Send("SetCatMouseLevelCommand", Payload().Set("level", level));
}

void Command::Level1::SetCatMouseSolvedCommand() { Send("SetCatMouseSolvedCommand"); }

void Command::Level1::SetCatMouseLevelStartedCommand(bool started)
{
    Send("SetCatMouseLevelStartedCommand", Payload().Set("started", started));
}

void Command::Level1::MoveCatMouseCursorCommand(int tileIndex)
{
    Send("MoveCatMouseCursorCommand", Payload().Set("tileIndex", std::to_string(tileIndex)).Set("cursor1", LocalIsAlly()));
}

void Command::Level1::SetUVLightHoldingCommand(bool holding)
{
    Send("SetUVLightHoldingCommand", Payload().Set("holding", holding).Set("isPlayer1", LocalIsAlly()));
}

void Command::Level1::MoveFinalDeviceArmCommand(Brindlecove::Level1::FinalDevice::ArmSymbol index, float speed)
{
    Send("MoveFinalDeviceArmCommand", Payload().Set("index", ToName(index)).Set("speed", speed));
}

void Command::Level1::MoveBrickCommand(int id) { Send("MoveBrickCommand", Payload().Set("id", id)); }

void Command::Level1::SetFinalDeviceHoldingCommand(bool holding)
{
    Send("SetFinalDeviceHoldingCommand", Payload().Set("holding", holding).Set("isPlayer1", LocalIsAlly()));
}

void Command::Level1::RotateValveCommand(int valveIndex)
{
    Send("RotateValveCommand", Payload().Set("valveIndex", valveIndex));
}

void Command::Level1::SetPortalCommand(int portalIndex, std::string_view color)
{
    Send("SetPortalCommand", Payload().Set("portalIndex", portalIndex).Set("color", color));
}

void Command::Level1::SetGoalReachedCommand(bool isGoalA, bool reached)
{
    Send("SetGoalReachedCommand", Payload().Set("isGoalA", isGoalA).Set("reached", reached));
}

void Command::Level1::SetWrongGoalReachedCommand(bool isGoalA, bool reached)
{
    Send("SetWrongGoalReachedCommand", Payload().Set("isGoalA", isGoalA).Set("reached", reached));
}

void Command::Level1::IncrementRecycledCansCommand() { Send("IncrementRecycledCansCommand"); }

void Command::CustomCommands::NoValuesCommand(std::string_view commandName) { Send(commandName); }

void Command::CustomCommands::CustomValuesCommand(std::string_view commandName, const Rooms::Payload& message)
{
    Send(commandName, message);
}

void Command::GameWorldCommands::ChangePlayerLocationCommand(PlayerStayLocation value)
{
    Send("ChangePlayerLocationCommand", Payload().Set("value", ToName(value)).Set("isPlayer1", LocalIsAlly()));
}

void Command::GameWorldCommands::PlayerMadeSoundCommand() { Send("PlayerKnockedCommand"); }

} // namespace Brindlecove::Network
