// SPDX-License-Identifier: MIT
#pragma once

#include <string_view>

#include "game/flow/player/loadable_level.hpp"
#include "game/network/level1_enums.hpp"

namespace Brindlecove::Rooms {
class Payload;
}

namespace Brindlecove::Network {

// Named senders of game-room messages, kept for their callers; new code may
// send a message struct of schema/messages with Network::Send (send.hpp),
// which each of these calls. Outside a room (NetworkManager::IsInRoom false)
// a sender sends nothing, queues nothing and reports nothing: an action taken
// during a reconnection is lost. Sends are fire-and-forget and keep their
// order. Every side flag (isPlayer1, isNumber1, isPlayerA, isSolved1,
// cursor1) is filled by the generic encoder: true exactly when the local
// detective is Ally.
class Command {
public:
    class PlayerCommands {
    public:
        static void SwitchRoomsPlayerCommand();
        static void MovedToLevelPlayerCommand(std::string_view currentSceneName);
    };

    class GameCommands {
    public:
        static void StartGameCommand(LoadableLevel level);
    };

    class Level1 {
    public:
        static void ChangeWalkieTalkieNumberCommand(int change);
        static void ForceSolveWalkieTalkieCommand();
        static void SetDoorKnockSolvedCommand(bool value);
        static void ForceSolveDoorCommand();
        // Development only: the final door's three locks (a production server refuses it).
        static void ForceSolveFinalDoorLocksCommand();
        static void SetWaterValveOpenCommand();
        static void SetCraneDirectionCommand(float axisX, float axisY);
        static void SwitchCraneActivatedCommand();
        static void SetCraneSolvedCommand();
        static void SetValveSpeedCommand(float speed);
        static void SetPipeFilledCommand(bool filled);
        static void SwitchMazeMagnetsActivatedCommand(Brindlecove::Level1::Magnet::BallMoveDirection magnetsActivated);
        static void SetMagnetMazeSolvedCommand();
        static void SetPassedWaterParticlesCommand(int passedParticles);
        static void AddWaterPhysicsPlatformCommand(std::string_view index, float rotation, float positionX, float positionY);
        static void RotateWaterPhysicsPlatformCommand(std::string_view index, float change);
        static void MoveXWaterPhysicsPlatformCommand(std::string_view index, float change);
        static void MoveYWaterPhysicsPlatformCommand(std::string_view index, float change);
        static void SetWaterPipesSolvedCommand();
        static void SetWaterPipesSendingCommand(std::string_view index, bool value);
        static void MoveCatMouseArrowCommand(std::string_view arrowIndex, int tileIndex);
        static void SetCatMouseLevelCommand(int level);
        static void SetCatMouseSolvedCommand();
        static void SetCatMouseLevelStartedCommand(bool started);
        static void MoveCatMouseCursorCommand(int tileIndex);
        static void SetUVLightHoldingCommand(bool holding);
        static void MoveFinalDeviceArmCommand(Brindlecove::Level1::FinalDevice::ArmSymbol index, float speed);
        static void MoveBrickCommand(int id);
        static void SetFinalDeviceHoldingCommand(bool holding);
        static void RotateValveCommand(int valveIndex);
        // color: the name of a WaterColor, or the empty text.
        static void SetPortalCommand(int portalIndex, std::string_view color);
        static void SetGoalReachedCommand(bool isGoalA, bool reached);
        static void SetWrongGoalReachedCommand(bool isGoalA, bool reached);
        static void IncrementRecycledCansCommand();
    };

    class CustomCommands {
    public:
        static void NoValuesCommand(std::string_view commandName);
        static void CustomValuesCommand(std::string_view commandName, const Rooms::Payload& message);
    };

    class GameWorldCommands {
    public:
        static void ChangePlayerLocationCommand(PlayerStayLocation value);
        // Sends the PlayerKnocked message (schema/messages).
        static void PlayerMadeSoundCommand();
    };
};

} // namespace Brindlecove::Network
