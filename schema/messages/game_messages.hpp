// SPDX-License-Identifier: MIT
#pragma once

#include "schema/messages/message.hpp"
#include "schema/messages/names.hpp"

#include <tuple>

// Every message of the game room, declared once: the client's senders encode
// these structs, the server's table and handlers come from them, and
// docs/messages.md is written from them. Side flags are true when the sender
// is Ally; a room-bound member names a thing that stands in one detective's
// room, and only that detective may send it.
namespace Brindlecove::Schema::Messages {

// A float nobody should ever exceed: bounds NaN, infinities and absurd
// values without guessing the scene's own limits.
inline constexpr double AnyFloat = 1.0e6;

// Listed in the game room's messages although that room does nothing with it. Without the entry
// the name would be refused there as `unknown_name`, and such refusals count towards the 50 a
// client may collect before its socket is closed.
struct SwitchRoomsPlayer : NoMembers {
    static constexpr std::string_view Name = "SwitchRoomsPlayerCommand";
    static constexpr std::string_view Description =
        "Lobby: swaps the two members' detectives. Game room: accepted and ignored.";
};

// level is declared as plain text, not as an enum like the one in StartGame, so the member check
// lets a name through that is no scene at all. Code that reads it has to handle a name it doesn't
// know.
struct MovedToLevelPlayer {
    static constexpr std::string_view Name = "MovedToLevelPlayerCommand";
    static constexpr std::string_view Description =
        "The scene the sender now shows; the room's first report of a later save point (Cutscene2..Cutscene5) "
        "starts it with every earlier puzzle solved.";
    // A view, not a copy: this and the other string_view members own no text, so the message must
    // not be used after the buffer they point into is gone.
    std::string_view level;
    // The string is the key the payload map carries, and the pointer says which field belongs to
    // it. Renaming the field leaves the wire format alone; changing the string breaks peers that
    // still use the old key.
    static constexpr auto Members() { return std::tuple{Text(&MovedToLevelPlayer::level, "level")}; }
};

// Being ignored doesn't exempt it from the member check: a level outside LoadableLevelNames is
// still refused as `bad_payload`.
struct StartGame {
    static constexpr std::string_view Name = "StartGameCommand";
    static constexpr std::string_view Description = "Accepted and ignored (the lobby starts the game).";
    std::string_view level;
    static constexpr auto Members() { return std::tuple{Enum(&StartGame::level, "level", LoadableLevelNames)}; }
};

// change is a step, not the new number, so sending the message twice turns the radio twice. The
// wrap is applied to the resulting number; a change that is itself out of range is refused, not
// wrapped.
struct ChangeWalkieTalkieNumber {
    static constexpr std::string_view Name = "ChangeWalkieTalkieNumberCommand";
    static constexpr std::string_view Description =
        "Turns the sender's radio number by change, wrapping inside walkieTalkie.min..max; both targets solve it.";
    int change = 0;
    bool isNumber1 = false;
    static constexpr auto Members()
    {
        using M = ChangeWalkieTalkieNumber;
        // Members are checked in tuple order and the first failure gives the reason: a change out
        // of range together with the wrong side flag is reported as `bad_payload`, not
        // `foreign_side`. One data value gives both ends, so if it resolves to 5, change may be -5
        // to 5, both included.
        return std::tuple{Int(&M::change, "change", MinusData(DataSource::WalkieTalkieMaxChange),
                              Data(DataSource::WalkieTalkieMaxChange)),
                          SideFlag(&M::isNumber1, "isNumber1")};
    }
};

struct ForceSolveWalkieTalkie : NoMembers {
    static constexpr std::string_view Name = "ForceSolveWalkieTalkieCommand";
    static constexpr std::string_view Description = "Sets both radios to their targets and solves them.";
    // On a server without development messages the name counts as unknown, so the sender gets the
    // same refusal as for a misspelt one.
    static constexpr MessageFlags Flags{.development = true};
};

// Two bools with different jobs: value is the result, while isSolved1 only says who is sending.
// Ally reports a right knock as value true, isSolved1 true, and a wrong one as value false,
// isSolved1 true; OldDog sends isSolved1 false in both cases.
struct SetDoorKnockSolved {
    static constexpr std::string_view Name = "SetDoorKnockSolvedCommand";
    static constexpr std::string_view Description = "The sender's door rhythm was knocked right (value true) or not.";
    bool value = false;
    bool isSolved1 = false;
    static constexpr auto Members()
    {
        using M = SetDoorKnockSolved;
        return std::tuple{Bool(&M::value, "value"), SideFlag(&M::isSolved1, "isSolved1")};
    }
};

// Solves both sides in one message, which SetDoorKnockSolved can't do, as its side flag ties each
// report to the sender's own door.
struct ForceSolveDoor : NoMembers {
    static constexpr std::string_view Name = "ForceSolveDoorCommand";
    static constexpr std::string_view Description = "Solves both doors.";
    static constexpr MessageFlags Flags{.development = true};
};

// The three locks of the main room's final door at once, for trying the
// final room without playing the main room first.
struct ForceSolveFinalDoorLocks : NoMembers {
    static constexpr std::string_view Name = "ForceSolveFinalDoorLocksCommand";
    static constexpr std::string_view Description =
        "Solves the puzzles behind the final door's three locks, each as a later save point would: the water "
        "(waterValve, pipesAndValves, waterPhysics), the magnets (magnetCrane, magnetMaze) and catMouse.";
    static constexpr MessageFlags Flags{.development = true};
};

struct SetWaterValveOpen : NoMembers {
    static constexpr std::string_view Name = "SetWaterValveOpenCommand";
    static constexpr std::string_view Description = "Accepted and ignored.";
};

// There is no side flag and no room-bound member, so either detective may steer, and nothing in
// the payload tells who did.
struct SetCraneDirection {
    static constexpr std::string_view Name = "SetCraneDirectionCommand";
    static constexpr std::string_view Description = "The crane's stick position; both screens simulate the hook.";
    double axisX = 0;
    double axisY = 0;
    static constexpr auto Members()
    {
        using M = SetCraneDirection;
        // Each axis is checked by itself, not the length of the stick vector: (1, 1) passes
        // although it is about 1.41 long.
        return std::tuple{Float(&M::axisX, "axisX", Fixed(-1.0), Fixed(1.0)),
                          Float(&M::axisY, "axisY", Fixed(-1.0), Fixed(1.0))};
    }
};

// A toggle without the wanted state: a second send undoes the first, so a sender must not repeat
// it just to make sure.
struct SwitchCraneActivated : NoMembers {
    static constexpr std::string_view Name = "SwitchCraneActivatedCommand";
    static constexpr std::string_view Description = "Toggles the crane's magnet.";
};

struct SetCraneSolved : NoMembers {
    static constexpr std::string_view Name = "SetCraneSolvedCommand";
    static constexpr std::string_view Description = "Marks the crane solved.";
};

// The sign is accepted but not kept: -3 and 3 leave the same stored speed.
struct SetValveSpeed {
    static constexpr std::string_view Name = "SetValveSpeedCommand";
    static constexpr std::string_view Description =
        "The sender's valve speed; the server keeps |speed| as a whole number up to valvePressure.maxSpeed.";
    double speed = 0;
    bool isPlayerA = false;
    static constexpr auto Members()
    {
        using M = SetValveSpeed;
        // The wide range only stops absurd values. A speed above valvePressure.maxSpeed, say 5000,
        // passes here and is limited afterwards by the server, while 2,000,000 is refused as
        // `bad_payload`.
        return std::tuple{Float(&M::speed, "speed", Fixed(-AnyFloat), Fixed(AnyFloat)),
                          SideFlag(&M::isPlayerA, "isPlayerA")};
    }
};

// The side flag is checked even though the message has no effect: OldDog sending isPlayerA true is
// refused as `foreign_side`, and that counts towards the refusal limit.
struct SetPipeFilled {
    static constexpr std::string_view Name = "SetPipeFilledCommand";
    static constexpr std::string_view Description = "Accepted and ignored.";
    bool filled = false;
    bool isPlayerA = false;
    static constexpr auto Members()
    {
        using M = SetPipeFilled;
        return std::tuple{Bool(&M::filled, "filled"), SideFlag(&M::isPlayerA, "isPlayerA")};
    }
};

struct SwitchMazeMagnetsActivated {
    static constexpr std::string_view Name = "SwitchMazeMagnetsActivatedCommand";
    static constexpr std::string_view Description = "Which maze magnets pull the ball.";
    std::string_view magnetsActivated;
    static constexpr auto Members()
    {
        // The value must match one of the names byte for byte. Where the state keeps it as a
        // number, that number is the position in BallMoveDirectionNames, so reordering that list
        // changes what is stored.
        return std::tuple{
            Enum(&SwitchMazeMagnetsActivated::magnetsActivated, "magnetsActivated", BallMoveDirectionNames)};
    }
};

struct SetMagnetMazeSolved : NoMembers {
    static constexpr std::string_view Name = "SetMagnetMazeSolvedCommand";
    static constexpr std::string_view Description = "Marks the maze solved.";
};

// Carries the total so far, not the particles since the last message, and has no side flag: the
// server takes the side from the sender.
struct SetPassedWaterParticles {
    static constexpr std::string_view Name = "SetPassedWaterParticlesCommand";
    static constexpr std::string_view Description =
        "The sender's count of water particles through (kept up to 127); waterPhysics.particlesToSolve solves the "
        "sender's side.";
    int passedParticles = 0;
    static constexpr auto Members()
    {
        // The accepted range is much wider than what is kept: 300 passes and is stored as 127,
        // whereas -1 or 1,000,001 is refused.
        return std::tuple{
            Int(&SetPassedWaterParticles::passedParticles, "passedParticles", Fixed(0), Fixed(1'000'000))};
    }
};

// index is a text key rather than a number, so "1" and "01" name two different platforms. The
// limit on platforms depends on the room's state, so a payload with good members can still be
// refused.
struct AddWaterPhysicsPlatform {
    static constexpr std::string_view Name = "AddWaterPhysicsPlatformCommand";
    static constexpr std::string_view Description =
        "Creates the platform entry named index (an existing one keeps its values); refused as bad_payload "
        "(\"no room for another platform\") past waterPhysics.maxPlatforms.";
    std::string_view index;
    double rotation = 0;
    double positionX = 0;
    double positionY = 0;
    static constexpr auto Members()
    {
        using M = AddWaterPhysicsPlatform;
        // Both coordinates share one pair of position bounds, and the length limit on index counts
        // bytes, not characters.
        return std::tuple{
            Text(&M::index, "index", Data(DataSource::WaterIndexLength)),
            Float(&M::rotation, "rotation", Data(DataSource::WaterRotationMin), Data(DataSource::WaterRotationMax)),
            Float(&M::positionX, "positionX", Data(DataSource::WaterPositionMin), Data(DataSource::WaterPositionMax)),
            Float(&M::positionY, "positionY", Data(DataSource::WaterPositionMin), Data(DataSource::WaterPositionMax))};
    }
};

// The three moves of a platform share their members.
template <class M>
constexpr auto PlatformChangeMembers()
{
    // Works for a struct that has a text index and a floating-point change under exactly these
    // names; renaming either in one of the three moves stops it compiling. The range limits a
    // single change, not the result: the sum is held inside the platform's own bounds afterwards.
    return std::tuple{Text(&M::index, "index", Data(DataSource::WaterIndexLength)),
                      Float(&M::change, "change", MinusData(DataSource::WaterPlatformSpan),
                            Data(DataSource::WaterPlatformSpan))};
}

// Moves by a difference, so repeated sends add up. The platform must exist first, which is what
// AddWaterPhysicsPlatform is for.
struct RotateWaterPhysicsPlatform {
    static constexpr std::string_view Name = "RotateWaterPhysicsPlatformCommand";
    static constexpr std::string_view Description =
        "Adds change to the platform's rotation (kept inside the rotation bounds); refused as bad_payload "
        "(\"member \\\"index\\\" names no platform\") for an unknown platform.";
    std::string_view index;
    double change = 0;
    static constexpr auto Members() { return PlatformChangeMembers<RotateWaterPhysicsPlatform>(); }
};

struct MoveXWaterPhysicsPlatform {
    static constexpr std::string_view Name = "MoveXWaterPhysicsPlatformCommand";
    static constexpr std::string_view Description =
        "Adds change to the platform's x (kept inside the position bounds); refused like the rotation for an "
        "unknown platform.";
    std::string_view index;
    double change = 0;
    static constexpr auto Members() { return PlatformChangeMembers<MoveXWaterPhysicsPlatform>(); }
};

struct MoveYWaterPhysicsPlatform {
    static constexpr std::string_view Name = "MoveYWaterPhysicsPlatformCommand";
    static constexpr std::string_view Description =
        "Adds change to the platform's y (kept inside the position bounds); refused like the rotation for an "
        "unknown platform.";
    std::string_view index;
    double change = 0;
    static constexpr auto Members() { return PlatformChangeMembers<MoveYWaterPhysicsPlatform>(); }
};

struct SetWaterPipesSolved : NoMembers {
    static constexpr std::string_view Name = "SetWaterPipesSolvedCommand";
    static constexpr std::string_view Description = "Accepted and ignored.";
};

// Ignored only after its members pass: an index longer than the data allows is still refused.
struct SetWaterPipesSending {
    static constexpr std::string_view Name = "SetWaterPipesSendingCommand";
    static constexpr std::string_view Description = "Accepted and ignored.";
    std::string_view index;
    bool value = false;
    static constexpr auto Members()
    {
        using M = SetWaterPipesSending;
        return std::tuple{Text(&M::index, "index", Data(DataSource::WaterIndexLength)), Bool(&M::value, "value")};
    }
};

// Both indices travel as decimal text in one plain form: "7" is taken, "07" and "+7" are refused.
// With an arrowCount of 8, Ally may move arrows 0 to 3 and OldDog 4 to 7.
struct MoveCatMouseArrow {
    static constexpr std::string_view Name = "MoveCatMouseArrowCommand";
    static constexpr std::string_view Description =
        "Puts arrow arrowIndex on tile tileIndex (-1: back home). Refused: an arrow of the partner's half of the "
        "slots (Ally's are 0..catMouse.arrowCount/2-1), a move while the level runs, a tile another arrow holds.";
    std::string_view arrowIndex;
    std::string_view tileIndex;
    static constexpr auto Members()
    {
        using M = MoveCatMouseArrow;
        // The room binding replaces a side flag: the arrow itself decides who may send. Only
        // tileIndex starts at -1, because that value means home; there is no arrow -1.
        return std::tuple{RoomBound(DecimalText(&M::arrowIndex, "arrowIndex", Fixed(0), Data(DataSource::CatMouseLastArrow)),
                                    DataSource::CatMouseArrowRooms),
                          DecimalText(&M::tileIndex, "tileIndex", Fixed(-1), Data(DataSource::CatMouseMaxTileIndex))};
    }
};

// While the room plays level 1, sending 1 changes nothing, 2 is the only step forward that can be
// taken, and 0 or 3 is refused as `not_allowed`. Both clients may therefore report the same step:
// the second report is ignored.
struct SetCatMouseLevel {
    static constexpr std::string_view Name = "SetCatMouseLevelCommand";
    static constexpr std::string_view Description =
        "The cat-and-mouse level both screens play: only the step to the next one up to catMouse.levelCount is "
        "taken (every arrow home, the level stopped), the current level again is ignored, any other refused (the "
        "bonus level stays on its own screen).";
    int level = 0;
    static constexpr auto Members()
    {
        // This range is only the first gate. A level inside it can still be refused by the
        // comparison with the current one.
        return std::tuple{Int(&SetCatMouseLevel::level, "level", Fixed(0), Data(DataSource::CatMouseMaxLevel))};
    }
};

struct SetCatMouseSolved : NoMembers {
    static constexpr std::string_view Name = "SetCatMouseSolvedCommand";
    static constexpr std::string_view Description =
        "Marks the cat-and-mouse game solved; refused (not allowed) before the room's level passed catMouse.levelCount.";
};

// Gives the wanted state instead of toggling it. While it is true, MoveCatMouseArrow is refused as
// `not_allowed`; a step to the next level sets it back to stopped.
struct SetCatMouseLevelStarted {
    static constexpr std::string_view Name = "SetCatMouseLevelStartedCommand";
    static constexpr std::string_view Description = "Whether the current cat-and-mouse level runs.";
    bool started = false;
    static constexpr auto Members() { return std::tuple{Bool(&SetCatMouseLevelStarted::started, "started")}; }
};

struct MoveCatMouseCursor {
    static constexpr std::string_view Name = "MoveCatMouseCursorCommand";
    static constexpr std::string_view Description =
        "The sender's cursor tile (-1: off the board); Ally's is cursor1, OldDog's cursor2.";
    std::string_view tileIndex;
    bool cursor1 = false;
    static constexpr auto Members()
    {
        using M = MoveCatMouseCursor;
        // The tile is not room-bound, so a cursor may be on any tile in range. Ally on tile 5
        // sends "5" with cursor1 true, and "-1" with cursor1 true on leaving the board.
        return std::tuple{DecimalText(&M::tileIndex, "tileIndex", Fixed(-1), Data(DataSource::CatMouseMaxTileIndex)),
                          SideFlag(&M::cursor1, "cursor1")};
    }
};

// Letting go needs its own message with holding false, since the solve depends on both sides
// holding for the whole time.
struct SetUVLightHolding {
    static constexpr std::string_view Name = "SetUVLightHoldingCommand";
    static constexpr std::string_view Description =
        "Whether the sender holds the UV light; both holding for uvLight.holdSeconds after the slider solves it.";
    bool holding = false;
    bool isPlayer1 = false;
    static constexpr auto Members()
    {
        using M = SetUVLightHolding;
        return std::tuple{Bool(&M::holding, "holding"), SideFlag(&M::isPlayer1, "isPlayer1")};
    }
};

// Sets a speed, not an angle: the arm keeps turning until a message with speed 0 arrives, so the
// sender must report the stick's release too.
struct MoveFinalDeviceArm {
    static constexpr std::string_view Name = "MoveFinalDeviceArmCommand";
    static constexpr std::string_view Description =
        "The turning speed of one arm of the final device (0 stops it); each arm turns from one detective's "
        "joysticks.";
    std::string_view index;
    double speed = 0;
    static constexpr auto Members()
    {
        using M = MoveFinalDeviceArm;
        // index is a symbol name from ArmSymbolNames, not a number, and the level data maps each
        // name to the one detective who may turn that arm. There is no side flag to set.
        return std::tuple{RoomBound(Enum(&M::index, "index", ArmSymbolNames), DataSource::FinalDeviceArmRooms),
                          Float(&M::speed, "speed", Fixed(-1.0), Fixed(1.0))};
    }
};

// The payload has no direction: the server tries forwards first, so a sender can't ask for a
// backward move while the way forward is free.
struct MoveBrick {
    static constexpr std::string_view Name = "MoveBrickCommand";
    static constexpr std::string_view Description =
        "Moves brick id one cell along its axis (forwards first); a blocked brick raises its cantMoveCounter.";
    int id = 0;
    static constexpr auto Members()
    {
        // Both ends of the range are accepted, so the upper bound has to be the last brick's id
        // and not the number of bricks.
        return std::tuple{Int(&MoveBrick::id, "id", Fixed(0), Data(DataSource::SliderLastBrick))};
    }
};

struct SetFinalDeviceHolding {
    static constexpr std::string_view Name = "SetFinalDeviceHoldingCommand";
    static constexpr std::string_view Description =
        "Whether the sender holds the final device; both holding with the arms on a stage's angles solve it.";
    bool holding = false;
    bool isPlayer1 = false;
    static constexpr auto Members()
    {
        using M = SetFinalDeviceHolding;
        return std::tuple{Bool(&M::holding, "holding"), SideFlag(&M::isPlayer1, "isPlayer1")};
    }
};

// Turns one way only, a step per message. With 4 rotation steps a valve at 3 goes to 0, and
// undoing one turn takes three more sends.
struct RotateValve {
    static constexpr std::string_view Name = "RotateValveCommand";
    static constexpr std::string_view Description =
        "Turns valve valveIndex a quarter turn (wrapping at pipesAndValves.rotationSteps).";
    int valveIndex = 0;
    static constexpr auto Members()
    {
        return std::tuple{Int(&RotateValve::valveIndex, "valveIndex", Fixed(0), Data(DataSource::PipesLastValve))};
    }
};

// The same portalIndex means different portals for the two senders: index 0 is the first entry of
// portalsA from Ally and of portalsB from OldDog. That is why it needs neither a side flag nor a
// room-bound member.
struct SetPortal {
    static constexpr std::string_view Name = "SetPortalCommand";
    static constexpr std::string_view Description =
        "The colour of the sender's portal portalIndex: the sender writes the portal list its own room holds "
        "(pipesAndValves.rooms: Ally's portalsA, OldDog's portalsB), so no detective can set the partner's portals.";
    int portalIndex = 0;
    std::string_view color;
    static constexpr auto Members()
    {
        using M = SetPortal;
        // The colour names come from the level data, not from a list fixed in code, so the
        // descriptor holds only the source and the names are looked up when the data is at hand.
        return std::tuple{Int(&M::portalIndex, "portalIndex", Fixed(0), Data(DataSource::PipesLastPortal)),
                          DataEnum(&M::color, "color", DataSource::PipesColors)};
    }
};

struct SetGoalReached {
    static constexpr std::string_view Name = "SetGoalReachedCommand";
    static constexpr std::string_view Description =
        "Whether goal A (isGoalA) or B has its own water; both without wrong water solve the pipes. isGoalA names "
        "the water's colour, and each goal stands in one detective's room: only that detective reports it.";
    bool isGoalA = false;
    bool reached = false;
    static constexpr auto Members()
    {
        using M = SetGoalReached;
        // Declared room-bound instead of as a side flag because a colour needn't match the side of
        // the same letter. If the data puts goal A in OldDog's room, OldDog sends isGoalA true and
        // Ally's true is refused as `foreign_side`.
        return std::tuple{RoomBound(Bool(&M::isGoalA, "isGoalA"), DataSource::PipesGoalRooms),
                          Bool(&M::reached, "reached")};
    }
};

// Kept apart from SetGoalReached, so one goal can have both reports set. Wrong water blocks the
// solve until a message with reached false clears it.
struct SetWrongGoalReached {
    static constexpr std::string_view Name = "SetWrongGoalReachedCommand";
    static constexpr std::string_view Description =
        "Whether goal A (isGoalA) or B has the other side's water; only the detective whose room holds the goal "
        "reports it.";
    bool isGoalA = false;
    bool reached = false;
    static constexpr auto Members()
    {
        using M = SetWrongGoalReached;
        return std::tuple{RoomBound(Bool(&M::isGoalA, "isGoalA"), DataSource::PipesGoalRooms),
                          Bool(&M::reached, "reached")};
    }
};

// Each message adds one, so a repeated send counts a can twice until the maximum is reached.
struct IncrementRecycledCans : NoMembers {
    static constexpr std::string_view Name = "IncrementRecycledCansCommand";
    static constexpr std::string_view Description =
        "One more can recycled by the crane (stops at magnetCrane.maxRecycledCans, at most 127).";
};

struct ChangePlayerLocation {
    static constexpr std::string_view Name = "ChangePlayerLocationCommand";
    static constexpr std::string_view Description =
        "Where in the cell the sender stands (Ally's location1, OldDog's location2).";
    std::string_view value;
    bool isPlayer1 = false;
    static constexpr auto Members()
    {
        using M = ChangePlayerLocation;
        return std::tuple{Enum(&M::value, "value", PlayerStayLocationNames), SideFlag(&M::isPlayer1, "isPlayer1")};
    }
};

// The wrap skips 0: the counter runs 126, 127, 1, 2. Each knock therefore changes the value, which
// lets a client notice it by comparing with the last one it saw.
struct PlayerKnocked : NoMembers {
    static constexpr std::string_view Name = "PlayerKnockedCommand";
    static constexpr std::string_view Description =
        "The sender knocked: its sound counter (knockA for Ally, knockB for OldDog) rises by one, 127 wraps to 1.";
};

using GameMessages =
    MessageList<SwitchRoomsPlayer, MovedToLevelPlayer, StartGame, ChangeWalkieTalkieNumber, SetDoorKnockSolved,
                SetWaterValveOpen, SetCraneDirection, SwitchCraneActivated, SetCraneSolved, SetValveSpeed,
                SetPipeFilled, SwitchMazeMagnetsActivated, SetMagnetMazeSolved, SetPassedWaterParticles,
                AddWaterPhysicsPlatform, RotateWaterPhysicsPlatform, MoveXWaterPhysicsPlatform,
                MoveYWaterPhysicsPlatform, SetWaterPipesSolved, SetWaterPipesSending, MoveCatMouseArrow,
                SetCatMouseLevel, SetCatMouseSolved, SetCatMouseLevelStarted, MoveCatMouseCursor, SetUVLightHolding,
                MoveFinalDeviceArm, MoveBrick, SetFinalDeviceHolding, RotateValve, SetPortal, SetGoalReached,
                SetWrongGoalReached, IncrementRecycledCans, ChangePlayerLocation, PlayerKnocked,
                ForceSolveWalkieTalkie, ForceSolveDoor, ForceSolveFinalDoorLocks>;

// Built at compile time from the types listed in GameMessages; a message struct left out of that
// list gets no descriptor and no entry in the written docs. The docs follow the list's order, so
// even a reorder makes `docs_messages_current` fail until the page is written again.
inline constexpr auto GameDescriptors = DescriptorsOf(GameMessages{});

} // namespace Brindlecove::Schema::Messages
