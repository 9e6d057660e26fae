// SPDX-License-Identifier: MIT
#include "game/network/command.hpp"

#include "game/network/send.hpp"
#include "rooms/protocol/payload.hpp"

#include <string>

namespace Brindlecove::Network {

namespace M = Schema::Messages;

// Gives game code one function per command to the server, each of which builds a single message
// and sends it at once. Typed commands fill a schema struct and pass it to Send, while the custom
// ones hand a name and payload straight to Detail::SendPayload. Nothing is stored, checked or
// returned here, so range checks and any handling of the outcome lie outside these functions.
// Enums are turned into names and tile numbers into text on the way; other arguments pass through
// as given.
void Command::PlayerCommands::SwitchRoomsPlayerCommand() { Send(M::SwitchRoomsPlayer{}); }

void Command::PlayerCommands::MovedToLevelPlayerCommand(std::string_view currentSceneName)
{
    Send(M::MovedToLevelPlayer{.level = currentSceneName});
}

// The level travels as the text ToName gives, not as the enum's number, so renumbering
// LoadableLevel leaves the message alone while a changed name alters it.
void Command::GameCommands::StartGameCommand(LoadableLevel level) { Send(M::StartGame{.level = ToName(level)}); }

void Command::Level1::ChangeWalkieTalkieNumberCommand(int change) { Send(M::ChangeWalkieTalkieNumber{.change = change}); }

void Command::Level1::ForceSolveWalkieTalkieCommand() { Send(M::ForceSolveWalkieTalkie{}); }

void Command::Level1::SetDoorKnockSolvedCommand(bool value) { Send(M::SetDoorKnockSolved{.value = value}); }

void Command::Level1::ForceSolveDoorCommand() { Send(M::ForceSolveDoor{}); }

void Command::Level1::ForceSolveFinalDoorLocksCommand() { Send(M::ForceSolveFinalDoorLocks{}); }

void Command::Level1::SetWaterValveOpenCommand() { Send(M::SetWaterValveOpen{}); }

// Both axes go in one message, so a change of direction is not split into two sends.
void Command::Level1::SetCraneDirectionCommand(float axisX, float axisY)
{
    Send(M::SetCraneDirection{.axisX = axisX, .axisY = axisY});
}

void Command::Level1::SwitchCraneActivatedCommand() { Send(M::SwitchCraneActivated{}); }

void Command::Level1::SetCraneSolvedCommand() { Send(M::SetCraneSolved{}); }

void Command::Level1::SetValveSpeedCommand(float speed) { Send(M::SetValveSpeed{.speed = speed}); }

void Command::Level1::SetPipeFilledCommand(bool filled) { Send(M::SetPipeFilled{.filled = filled}); }

void Command::Level1::SwitchMazeMagnetsActivatedCommand(Brindlecove::Level1::Magnet::BallMoveDirection magnetsActivated)
{
    // The direction is sent by name, as the level is in StartGameCommand.
    Send(M::SwitchMazeMagnetsActivated{.magnetsActivated = ToName(magnetsActivated)});
}

void Command::Level1::SetMagnetMazeSolvedCommand() { Send(M::SetMagnetMazeSolved{}); }

void Command::Level1::SetPassedWaterParticlesCommand(int passedParticles)
{
    Send(M::SetPassedWaterParticles{.passedParticles = passedParticles});
}

// The platform is named by a text index, and the rotate and move commands below take the same kind
// of index. This one carries a full placement, whereas those carry only a change on one axis or in
// rotation.
void Command::Level1::AddWaterPhysicsPlatformCommand(std::string_view index, float rotation, float positionX,
                                                     float positionY)
{
    Send(M::AddWaterPhysicsPlatform{.index = index, .rotation = rotation, .positionX = positionX, .positionY = positionY});
}

void Command::Level1::RotateWaterPhysicsPlatformCommand(std::string_view index, float change)
{
    Send(M::RotateWaterPhysicsPlatform{.index = index, .change = change});
}

void Command::Level1::MoveXWaterPhysicsPlatformCommand(std::string_view index, float change)
{
    Send(M::MoveXWaterPhysicsPlatform{.index = index, .change = change});
}

void Command::Level1::MoveYWaterPhysicsPlatformCommand(std::string_view index, float change)
{
    Send(M::MoveYWaterPhysicsPlatform{.index = index, .change = change});
}

void Command::Level1::SetWaterPipesSolvedCommand() { Send(M::SetWaterPipesSolved{}); }

void Command::Level1::SetWaterPipesSendingCommand(std::string_view index, bool value)
{
    Send(M::SetWaterPipesSending{.index = index, .value = value});
}

void Command::Level1::MoveCatMouseArrowCommand(std::string_view arrowIndex, int tileIndex)
{
    // The message takes the tile as text, so 12 is sent as "12". The named string lives until Send
    // returns, so the message may point into it without owning a copy.
    const std::string tile = std::to_string(tileIndex);
    Send(M::MoveCatMouseArrow{.arrowIndex = arrowIndex, .tileIndex = tile});
}

void Command::Level1::SetCatMouseLevelCommand(int level) { Send(M::SetCatMouseLevel{.level = level}); }

void Command::Level1::SetCatMouseSolvedCommand() { Send(M::SetCatMouseSolved{}); }

void Command::Level1::SetCatMouseLevelStartedCommand(bool started) { Send(M::SetCatMouseLevelStarted{.started = started}); }

void Command::Level1::MoveCatMouseCursorCommand(int tileIndex)
{
    // Same conversion as for the arrow; the cursor message has no arrow index.
    const std::string tile = std::to_string(tileIndex);
    Send(M::MoveCatMouseCursor{.tileIndex = tile});
}

void Command::Level1::SetUVLightHoldingCommand(bool holding) { Send(M::SetUVLightHolding{.holding = holding}); }

void Command::Level1::MoveFinalDeviceArmCommand(Brindlecove::Level1::FinalDevice::ArmSymbol index, float speed)
{
    // Only the arm is converted to a name; the speed keeps its value and sign.
    Send(M::MoveFinalDeviceArm{.index = ToName(index), .speed = speed});
}

void Command::Level1::MoveBrickCommand(int id) { Send(M::MoveBrick{.id = id}); }

void Command::Level1::SetFinalDeviceHoldingCommand(bool holding) { Send(M::SetFinalDeviceHolding{.holding = holding}); }

// Unlike the water platforms and pipes, a valve is picked by a plain number.
void Command::Level1::RotateValveCommand(int valveIndex) { Send(M::RotateValve{.valveIndex = valveIndex}); }

void Command::Level1::SetPortalCommand(int portalIndex, std::string_view color)
{
    Send(M::SetPortal{.portalIndex = portalIndex, .color = color});
}

// One flag picks the goal and the other its state, so false for reached reports that the goal is
// no longer reached.
void Command::Level1::SetGoalReachedCommand(bool isGoalA, bool reached)
{
    Send(M::SetGoalReached{.isGoalA = isGoalA, .reached = reached});
}

// Takes the same two flags as SetGoalReachedCommand but sends a different message type, so mixing
// up the two calls still compiles.
void Command::Level1::SetWrongGoalReachedCommand(bool isGoalA, bool reached)
{
    Send(M::SetWrongGoalReached{.isGoalA = isGoalA, .reached = reached});
}

void Command::Level1::IncrementRecycledCansCommand() { Send(M::IncrementRecycledCans{}); }

// For commands known only by name at run time. An empty payload is still sent, so the path is the
// same as for a command with values.
void Command::CustomCommands::NoValuesCommand(std::string_view commandName)
{
    Detail::SendPayload(commandName, Rooms::Payload());
}

// The compiler cannot match the name with the payload's fields here, as it does for the schema
// structs; the caller has to keep them in step.
void Command::CustomCommands::CustomValuesCommand(std::string_view commandName, const Rooms::Payload& message)
{
    Detail::SendPayload(commandName, message);
}

void Command::GameWorldCommands::ChangePlayerLocationCommand(PlayerStayLocation value)
{
    Send(M::ChangePlayerLocation{.value = ToName(value)});
}

// The message is called PlayerKnocked, so search for that name, not this function's, to find its
// other uses.
void Command::GameWorldCommands::PlayerMadeSoundCommand() { Send(M::PlayerKnocked{}); }

} // namespace Brindlecove::Network
