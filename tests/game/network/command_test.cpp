// SPDX-License-Identifier: MIT
#include "game/network/command.hpp"

#include "game/network/send.hpp"

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "tests/game/support/loopback.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace Brindlecove::Network {
namespace {

using Rooms::Payload;
using TestSupport::ClientHarness;
using TestSupport::LoopbackServer;
using ArmSymbol = Brindlecove::Level1::FinalDevice::ArmSymbol;
using BallMoveDirection = Brindlecove::Level1::Magnet::BallMoveDirection;

// One row of the table that both tests walk: a call to make, the message name the server should
// receive for it, and the payload that should come with it. The payload is a function of the side,
// not a value, so one row serves both detectives: the ChangeWalkieTalkieNumberCommand row expects
// isNumber1 = true for Ally and false for OldDog.
struct SenderCase {
    std::function<void()> send;
    std::string name;
    // The payload expected when the local detective is Ally (side = true) or OldDog.
    std::function<Payload(bool side)> payload;
};

// Builds the table anew on each call. Row order matters, because the first test matches row i with
// the i-th message the server received. The expected name is written out, not derived from the
// function: PlayerMadeSoundCommand, for one, goes out as "PlayerKnockedCommand". The expected type
// counts too: MoveCatMouseArrowCommand takes the number 14 and sends the text "14", while
// RotateValveCommand sends 4 as a number. A new sender is covered once it has a row here.
std::vector<SenderCase> EverySender()
{
    using C = Command;
    // Shared by the rows whose message carries no values, so the side makes no difference to them.
    auto none = [](bool) { return Payload(); };
    return {
        {[] { C::PlayerCommands::SwitchRoomsPlayerCommand(); }, "SwitchRoomsPlayerCommand", none},
        {[] { C::PlayerCommands::MovedToLevelPlayerCommand("Level1"); }, "MovedToLevelPlayerCommand",
         [](bool) { return Payload().Set("level", "Level1"); }},
        {[] { C::GameCommands::StartGameCommand(LoadableLevel::Cutscene3); }, "StartGameCommand",
         [](bool) { return Payload().Set("level", "Cutscene3"); }},
        {[] { C::Level1::ChangeWalkieTalkieNumberCommand(-3); }, "ChangeWalkieTalkieNumberCommand",
         [](bool side) { return Payload().Set("change", -3).Set("isNumber1", side); }},
        {[] { C::Level1::ForceSolveWalkieTalkieCommand(); }, "ForceSolveWalkieTalkieCommand", none},
        {[] { C::Level1::SetDoorKnockSolvedCommand(true); }, "SetDoorKnockSolvedCommand",
         [](bool side) { return Payload().Set("value", true).Set("isSolved1", side); }},
        {[] { C::Level1::ForceSolveDoorCommand(); }, "ForceSolveDoorCommand", none},
        {[] { C::Level1::ForceSolveFinalDoorLocksCommand(); }, "ForceSolveFinalDoorLocksCommand", none},
        {[] { C::Level1::SetWaterValveOpenCommand(); }, "SetWaterValveOpenCommand", none},
        {[] { C::Level1::SetCraneDirectionCommand(0.5f, -1.0f); }, "SetCraneDirectionCommand",
         [](bool) { return Payload().Set("axisX", 0.5f).Set("axisY", -1.0f); }},
        {[] { C::Level1::SwitchCraneActivatedCommand(); }, "SwitchCraneActivatedCommand", none},
        {[] { C::Level1::SetCraneSolvedCommand(); }, "SetCraneSolvedCommand", none},
        {[] { C::Level1::SetValveSpeedCommand(0.25f); }, "SetValveSpeedCommand",
         [](bool side) { return Payload().Set("speed", 0.25f).Set("isPlayerA", side); }},
        {[] { C::Level1::SetPipeFilledCommand(false); }, "SetPipeFilledCommand",
         [](bool side) { return Payload().Set("filled", false).Set("isPlayerA", side); }},
        {[] { C::Level1::SwitchMazeMagnetsActivatedCommand(BallMoveDirection::None); },
         "SwitchMazeMagnetsActivatedCommand", [](bool) { return Payload().Set("magnetsActivated", "None"); }},
        {[] { C::Level1::SetMagnetMazeSolvedCommand(); }, "SetMagnetMazeSolvedCommand", none},
        {[] { C::Level1::SetPassedWaterParticlesCommand(17); }, "SetPassedWaterParticlesCommand",
         [](bool) { return Payload().Set("passedParticles", 17); }},
        {[] { C::Level1::AddWaterPhysicsPlatformCommand("p2", 45.0f, 1.5f, -2.25f); }, "AddWaterPhysicsPlatformCommand",
         [](bool) {
             // The float arguments in this table, such as 45, 1.5 and -2.25, have exact binary
             // forms, so widening one to double does not change it and the payloads can be
             // compared with plain equality.
             return Payload().Set("index", "p2").Set("rotation", 45.0f).Set("positionX", 1.5f).Set("positionY", -2.25f);
         }},
        {[] { C::Level1::RotateWaterPhysicsPlatformCommand("p2", 15.0f); }, "RotateWaterPhysicsPlatformCommand",
         [](bool) { return Payload().Set("index", "p2").Set("change", 15.0f); }},
        {[] { C::Level1::MoveXWaterPhysicsPlatformCommand("p1", -0.5f); }, "MoveXWaterPhysicsPlatformCommand",
         [](bool) { return Payload().Set("index", "p1").Set("change", -0.5f); }},
        {[] { C::Level1::MoveYWaterPhysicsPlatformCommand("p1", 0.75f); }, "MoveYWaterPhysicsPlatformCommand",
         [](bool) { return Payload().Set("index", "p1").Set("change", 0.75f); }},
        {[] { C::Level1::SetWaterPipesSolvedCommand(); }, "SetWaterPipesSolvedCommand", none},
        {[] { C::Level1::SetWaterPipesSendingCommand("s1", true); }, "SetWaterPipesSendingCommand",
         [](bool) { return Payload().Set("index", "s1").Set("value", true); }},
        {[] { C::Level1::MoveCatMouseArrowCommand("2", 14); }, "MoveCatMouseArrowCommand",
         [](bool) { return Payload().Set("arrowIndex", "2").Set("tileIndex", "14"); }},
        {[] { C::Level1::SetCatMouseLevelCommand(3); }, "SetCatMouseLevelCommand",
         [](bool) { return Payload().Set("level", 3); }},
        {[] { C::Level1::SetCatMouseSolvedCommand(); }, "SetCatMouseSolvedCommand", none},
        {[] { C::Level1::SetCatMouseLevelStartedCommand(true); }, "SetCatMouseLevelStartedCommand",
         [](bool) { return Payload().Set("started", true); }},
        {[] { C::Level1::MoveCatMouseCursorCommand(7); }, "MoveCatMouseCursorCommand",
         [](bool side) { return Payload().Set("tileIndex", "7").Set("cursor1", side); }},
        {[] { C::Level1::SetUVLightHoldingCommand(true); }, "SetUVLightHoldingCommand",
         [](bool side) { return Payload().Set("holding", true).Set("isPlayer1", side); }},
        {[] { C::Level1::MoveFinalDeviceArmCommand(ArmSymbol::Circle, -1.0f); }, "MoveFinalDeviceArmCommand",
         [](bool) { return Payload().Set("index", "Circle").Set("speed", -1.0f); }},
        {[] { C::Level1::MoveBrickCommand(9); }, "MoveBrickCommand", [](bool) { return Payload().Set("id", 9); }},
        {[] { C::Level1::SetFinalDeviceHoldingCommand(false); }, "SetFinalDeviceHoldingCommand",
         [](bool side) { return Payload().Set("holding", false).Set("isPlayer1", side); }},
        {[] { C::Level1::RotateValveCommand(4); }, "RotateValveCommand",
         [](bool) { return Payload().Set("valveIndex", 4); }},
        {[] { C::Level1::SetPortalCommand(1, ""); }, "SetPortalCommand",
         [](bool) { return Payload().Set("portalIndex", 1).Set("color", ""); }},
        {[] { C::Level1::SetGoalReachedCommand(true, false); }, "SetGoalReachedCommand",
         [](bool) { return Payload().Set("isGoalA", true).Set("reached", false); }},
        {[] { C::Level1::SetWrongGoalReachedCommand(false, true); }, "SetWrongGoalReachedCommand",
         [](bool) { return Payload().Set("isGoalA", false).Set("reached", true); }},
        {[] { C::Level1::IncrementRecycledCansCommand(); }, "IncrementRecycledCansCommand", none},
        {[] { C::CustomCommands::NoValuesCommand("AnyCommand"); }, "AnyCommand", none},
        {[] { C::CustomCommands::CustomValuesCommand("AnyValuesCommand", Payload().Set("x", 2)); }, "AnyValuesCommand",
         [](bool) { return Payload().Set("x", 2); }},
        {[] { C::GameWorldCommands::ChangePlayerLocationCommand(PlayerStayLocation::MagnetMaze); },
         "ChangePlayerLocationCommand",
         [](bool side) { return Payload().Set("value", "MagnetMaze").Set("isPlayer1", side); }},
        {[] { C::GameWorldCommands::PlayerMadeSoundCommand(); }, "PlayerKnockedCommand", none},
        // The generic sender, with no named one in between: the side flag is
        // the local detective's whatever the caller set (both ways here).
        {[] { Send(Schema::Messages::SetUVLightHolding{.holding = true, .isPlayer1 = true}); },
         "SetUVLightHoldingCommand", [](bool side) { return Payload().Set("holding", true).Set("isPlayer1", side); }},
        {[] { Send(Schema::Messages::SetUVLightHolding{.holding = false, .isPlayer1 = false}); },
         "SetUVLightHoldingCommand", [](bool side) { return Payload().Set("holding", false).Set("isPlayer1", side); }},
        {[] { Send(Schema::Messages::MoveBrick{.id = 3}); }, "MoveBrickCommand",
         [](bool) { return Payload().Set("id", 3); }},
    };
}

// Runs each test once per detective, with a real client talking to a server in the same process.
// The test parameter is used twice, for the Player component and for the character the room is
// created with, so the two sources of the local side agree.
class CommandTest : public ::testing::TestWithParam<Detective> {
protected:
    // Sets up the two components the senders depend on but joins no room, since one of the tests
    // has to send before any room exists.
    void SetUp() override
    {
        manager = &harness.GetEngine().CreateObject("Network").AddComponent<NetworkManager>();
        player = &harness.GetEngine().CreateObject("Player").AddComponent<Brindlecove::Player>();
        player->detective = GetParam();
    }
    // Runs after tests that are still in the room and after the one that has already left it, so
    // Leave is called here with and without a current room. The returned task stays in a variable
    // while three frames let the leave proceed, before the harness and the server are destroyed.
    void TearDown() override
    {
        auto leave = NetworkManager::Leave();
        harness.PumpFrames(3);
    }

    // Returns once the create has finished, so a sender called right after it finds a room to send
    // into.
    void Join()
    {
        auto task = manager->CreateRoom(server.Endpoint(), "CMDROOM", GetParam());
        harness.Await(task);
    }

    // Members are destroyed in reverse order of declaration, so with the server declared first the
    // client side is gone before the server is.
    LoopbackServer server;
    ClientHarness harness;
    // Both pointers refer to components that live on objects of the harness's engine; the fixture
    // does not delete them.
    NetworkManager* manager = nullptr;
    Brindlecove::Player* player = nullptr;
};

// Fires the whole table in one go and then compares names and payloads position by position, so it
// also checks that messages arrive in the order they were sent.
TEST_P(CommandTest, EverySenderSendsItsNameAndPayloadWithTheSideOfTheLocalDetective)
{
    Join();
    // Kept in a variable because the same rows are needed again as expectations after the messages
    // have arrived.
    const auto cases = EverySender();
    for (const auto& c : cases)
        c.send();
    // The wait accepts more messages than rows, so a sender that sends twice ends it at once and
    // is then reported by the exact size check below. That check is an ASSERT because the loop
    // indexes the received messages by row number.
    ASSERT_TRUE(harness.PumpUntil([&] { return server.Controls().Messages().size() >= cases.size(); }));
    const auto received = server.Controls().Messages();
    ASSERT_EQ(received.size(), cases.size());
    // Ally is the true side of every flag, whatever the flag is called: isNumber1, isSolved1,
    // isPlayerA, cursor1 or isPlayer1.
    const bool side = GetParam() == Detective::Ally;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Adds the row's name to a failure message, which would otherwise show only the values
        // that differ.
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(received[i].name, cases[i].name);
        EXPECT_EQ(received[i].payload, cases[i].payload(side));
    }
}

// Covers both ways of being outside a room with one check at the end: a message from either pass
// would still be in the server's list.
TEST_P(CommandTest, OutsideARoomEverySenderSendsNothing)
{
    // Before any room, and after leaving one whose socket is still open.
    for (const auto& c : EverySender())
        c.send();
    Join();
    // The task is not awaited and no frame is pumped before the second pass, so the senders run
    // while the leave is still under way.
    auto leave = NetworkManager::Leave();
    for (const auto& c : EverySender())
        c.send();
    // An absence cannot be waited for, so thirty frames give a stray message time to arrive before
    // the list is checked.
    harness.PumpFrames(30);
    EXPECT_TRUE(server.Controls().Messages().empty());
}

// The name generator turns the detective into the test's suffix, so a failure shows which side it
// happened on.
INSTANTIATE_TEST_SUITE_P(BothDetectives, CommandTest, ::testing::Values(Detective::OldDog, Detective::Ally),
                         [](const auto& info) { return std::string(ToName(info.param)); });

} // namespace
} // namespace Brindlecove::Network
