// SPDX-License-Identifier: MIT
#include "game/matchmaker/allocation_endpoint.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"

#include "engine/core/game_object.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "tests/game/support/loopback.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace Brindlecove::Network {
namespace {

using Matchmaker::AllocationEndpoint;
using Matchmaker::MatchmakerManager;
using Matchmaker::NotAllocatedException;
using Rooms::Payload;
using TestSupport::ClientHarness;
using TestSupport::LoopbackServer;
using Status = MatchmakerCommands::ConnectionStatus;

// Each enumeration value is paired with the exact text that ToText gives. The sender test further
// down uses the last one: FailedToConnect has to reach the server as "failed-to-connect".
TEST(ConnectionStatusMapTest, TextsFollowTheEnumerationValues)
{
    EXPECT_EQ(MatchmakerCommands::ToText(Status::Connected), "connected");
    EXPECT_EQ(MatchmakerCommands::ToText(Status::Connecting), "connecting");
    EXPECT_EQ(MatchmakerCommands::ToText(Status::FailedToConnect), "failed-to-connect");
}

// One row of the address table: the four arguments of GetEndpoint and the address they must give.
// A null expected value switches the test from comparing text to expecting a throw.
struct EndpointCase {
    const char* status;
    const char* ip;
    std::uint16_t port;
    bool secure;
    const char* expected; // nullptr: NotAllocatedException
};

class AllocationEndpointTest : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(AllocationEndpointTest, BuildsTheGameServerAddress)
{
    const auto& c = GetParam();
    // The early return keeps a null expected value away from the text comparison below. The result
    // is cast away because only the throw matters here.
    if (c.expected == nullptr) {
        EXPECT_THROW((void)AllocationEndpoint::GetEndpoint(c.status, c.ip, c.port, c.secure), NotAllocatedException);
        return;
    }
    EXPECT_EQ(AllocationEndpoint::GetEndpoint(c.status, c.ip, c.port, c.secure), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AllocationEndpointTest,
    ::testing::Values(EndpointCase{"allocated", "192.168.1.20", 2567, false, "ws://192.168.1.20:2567"},
                      EndpointCase{"allocated", "game.example.org", 0, false, "wss://game.example.org"},
                      EndpointCase{"allocated", "game.example.org", 443, false, "ws://game.example.org:443"},
                      EndpointCase{"allocated", "10.0.0.5", 0, false, "ws://10.0.0.5"},
                      EndpointCase{"allocated", "::1", 2567, false, "ws://[::1]:2567"},
                      // A TLS game server hands out its real port: the flag alone decides.
                      EndpointCase{"allocated", "game.example.org", 2568, true, "wss://game.example.org:2568"},
                      EndpointCase{"allocated", "127.0.0.1", 2568, true, "wss://127.0.0.1:2568"},
                      EndpointCase{"allocated", "::1", 2568, true, "wss://[::1]:2568"},
                      EndpointCase{"allocated", "10.0.0.5", 0, true, "wss://10.0.0.5"},
                      EndpointCase{"capacity-full", "10.0.0.5", 2567, true, nullptr},
                      EndpointCase{"", "10.0.0.5", 2567, false, nullptr},
                      EndpointCase{"Allocated", "10.0.0.5", 2567, false, nullptr}));

TEST(NotAllocatedExceptionTest, SaysWhatIsWrong)
{
    EXPECT_STREQ(NotAllocatedException().what(), "Allocation is not allocated");
}

// Pairs a deferred call with the message it should produce. The call is wrapped in a function so
// that each test decides when it runs, inside a lobby or outside one.
struct LobbySenderCase {
    std::function<Core::Task<>()> send;
    std::string name;
    Payload payload;
};

// GetAllocationCommand and ChooseCharacterCommand appear twice because their payload depends on
// the argument. Without a retry number the allocation payload is empty, with 2 it holds retry = 2.
// An empty character is still sent as a key with empty text. A new lobby command needs a row here
// to be covered by both tests below.
std::vector<LobbySenderCase> EveryLobbySender()
{
    using M = MatchmakerCommands;
    return {
        {[] { return M::SwitchRoomsPlayerCommand(); }, "SwitchRoomsPlayerCommand", {}},
        {[] { return M::GetAllocationCommand(); }, "GetAllocationCommand", {}},
        {[] { return M::GetAllocationCommand(2); }, "GetAllocationCommand", Payload().Set("retry", 2)},
        {[] { return M::SetStartingLevelCommand(LoadableLevel::Cutscene3); }, "SetStartingLevelCommand",
         Payload().Set("level", "Cutscene3")},
        {[] { return M::SetConnectionStatusPlayerCommand(Status::FailedToConnect); },
         "SetConnectionStatusPlayerCommand", Payload().Set("status", "failed-to-connect")},
        {[] { return M::ChooseCharacterCommand("Ally"); }, "ChooseCharacterCommand", Payload().Set("character", "Ally")},
        {[] { return M::ChooseCharacterCommand(""); }, "ChooseCharacterCommand", Payload().Set("character", "")},
        {[] { return M::SetReadyCommand(); }, "SetReadyCommand", {}},
    };
}

class LobbySenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = &harness.GetEngine().CreateObject("Matchmaker").AddComponent<MatchmakerManager>();
        // Replaces the endpoint list, so the manager talks only to the loopback server of this
        // test.
        manager->ProductionMatchmakerEndpoints = {server.Endpoint()};
    }
    void TearDown() override
    {
        auto leave = MatchmakerManager::Leave();
        harness.PumpFrames(3);
    }
    // Declared before the harness, so it is built first and destroyed last: the client side is
    // gone before its server is.
    LoopbackServer server;
    ClientHarness harness;
    MatchmakerManager* manager = nullptr;
};

TEST_F(LobbySenderTest, EverySenderSendsItsNameAndPayloadInTheLobby)
{
    auto create = manager->CreateLobby(Detective::OldDog);
    harness.Await(create);
    const auto cases = EveryLobbySender();
    for (const auto& c : cases) {
        auto task = c.send();
        // No frame is pumped between the call and this check, so a sender has to finish within the
        // call itself.
        EXPECT_TRUE(task.IsDone());
    }
    // Waiting for at least the expected number ends the wait even if too many messages arrive. The
    // exact comparison that follows then catches the surplus, and it also guards the indexing in
    // the loop.
    ASSERT_TRUE(harness.PumpUntil([&] { return server.Controls().Messages().size() >= cases.size(); }));
    const auto received = server.Controls().Messages();
    ASSERT_EQ(received.size(), cases.size());
    // Messages are matched by position, so this also checks that they arrive in the order they
    // were sent.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(received[i].name, cases[i].name);
        EXPECT_EQ(received[i].payload, cases[i].payload);
    }
}

// Covers both ways of being outside: before any lobby exists, and straight after leaving one.
TEST_F(LobbySenderTest, OutsideALobbyEverySenderSendsNothing)
{
    for (const auto& c : EveryLobbySender()) {
        auto task = c.send();
        EXPECT_TRUE(task.IsDone());
    }
    auto create = manager->CreateLobby(Detective::OldDog);
    harness.Await(create);
    // The senders run right after this call with no frame in between, so leaving must take effect
    // for them at once.
    auto leave = MatchmakerManager::Leave();
    for (const auto& c : EveryLobbySender()) {
        auto task = c.send();
        EXPECT_TRUE(task.IsDone());
    }
    // A message that should not come cannot be waited for, so 30 frames give a stray one time to
    // arrive before the list is checked.
    harness.PumpFrames(30);
    EXPECT_TRUE(server.Controls().Messages().empty());
}

} // namespace
} // namespace Brindlecove::Network
