// SPDX-License-Identifier: MIT
#include "server/cluster/in_memory.hpp"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace Brindlecove::Server {
namespace {

TEST(InvitationCode, SixCharactersOfUpperCaseLettersAndDigitsWithoutLookAlikes)
{
    std::set<std::string> seen;
    std::set<char> used;
    for (int i = 0; i < 600; ++i) {
        const std::string code = NewInvitationCode();
        ASSERT_TRUE(IsInvitationCode(code)) << code;
        EXPECT_EQ(code.find_first_of("OI01"), std::string::npos) << code;
        seen.insert(code);
        used.insert(code.begin(), code.end());
    }
    // 600 draws from 32^6 codes (a repeat about once in 6000 runs): a repeat
    // would mean a broken source; 3600 characters reach all 32.
    EXPECT_EQ(seen.size(), 600u);
    EXPECT_EQ(used.size(), 32u);
    // In turn: lower case, too short, too long, a character outside letters and digits, and empty.
    for (const char* bad : {"abc123", "ABC12", "ABC1234", "ABC-12", ""}) EXPECT_FALSE(IsInvitationCode(bad)) << bad;
    EXPECT_TRUE(IsInvitationCode("O0I1AB")) << "codes of the older alphabet are still looked up";
}

TEST(InvitationCodeDirectory, OneClaimWinsWhenManyRace)
{
    InMemoryInvitationCodeDirectory directory;
    // Atomic because the threads raise it at the same time; a plain int would be a data race and
    // could hide a second winner.
    std::atomic<int> wins{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&, i] {
            if (directory.Claim("RACE01", "node" + std::to_string(i))) ++wins;
        });
    }
    // All threads must be done before the wins are read, and a std::thread destroyed while still
    // joinable ends the program.
    for (auto& t : threads) t.join();
    EXPECT_EQ(wins.load(), 1);
    const auto owner = directory.Owner("RACE01");
    ASSERT_TRUE(owner);
    // A release under a name that does not own the code changes nothing, so a node cannot free
    // another's claim by mistake.
    directory.Release("RACE01", "someone-else");
    EXPECT_EQ(directory.Owner("RACE01"), owner);
    directory.Release("RACE01", *owner);
    EXPECT_FALSE(directory.Owner("RACE01"));
    EXPECT_TRUE(directory.Claim("RACE01", "again"));
}

// Members are built in the order written and destroyed in reverse. The bus must therefore stand
// before the allocator made from it, and the two vectors before the subscriptions whose callbacks
// append to them.
class AllocatorTest : public testing::Test {
protected:
    InMemoryMessageBus bus;
    InMemoryAllocator allocator{bus, std::chrono::seconds(15)};
    TimePoint t0{};
    std::vector<std::string> heardBy1, heardBy2;
    BusSubscription s1 = bus.Subscribe(GameServerChannel("gs1"), [this](std::string_view p) { heardBy1.emplace_back(p); });
    BusSubscription s2 = bus.Subscribe(GameServerChannel("gs2"), [this](std::string_view p) { heardBy2.emplace_back(p); });
};

TEST_F(AllocatorTest, NoServerMeansNoAllocation)
{
    EXPECT_FALSE(allocator.Allocate("ROOM01", "", t0).allocated);
}

TEST_F(AllocatorTest, FillsCapacityThenReportsFullAndTellsTheServer)
{
    // The last field is the capacity: two rooms fit and the third is refused until one is
    // released.
    allocator.Register({"gs1", "10.0.0.1", 2567, 2}, t0);
    const auto a = allocator.Allocate("ROOM01", "", t0);
    const auto b = allocator.Allocate("ROOM02", "", t0);
    ASSERT_TRUE(a.allocated);
    ASSERT_TRUE(b.allocated);
    EXPECT_EQ(a.address, "10.0.0.1");
    EXPECT_EQ(a.port, 2567);
    EXPECT_FALSE(allocator.Allocate("ROOM03", "", t0).allocated);
    // The refused ROOM03 sent no message. The list is read without waiting, so the messages must
    // have been delivered by the time Allocate returns.
    EXPECT_EQ(heardBy1, (std::vector<std::string>{"expect ROOM01", "expect ROOM02"}));
    allocator.Release("ROOM01");
    EXPECT_TRUE(allocator.Allocate("ROOM03", "", t0).allocated);
}

TEST_F(AllocatorTest, RetryPrefersAnotherServerAndFallsBackToTheSameOne)
{
    allocator.Register({"gs1", "10.0.0.1", 1, 10}, t0);
    const auto first = allocator.Allocate("ROOM01", "", t0);
    EXPECT_EQ(first.serverId, "gs1");
    // The second argument names the server to avoid. It is a preference, not a ban: with gs1
    // alone, the room goes there again.
    EXPECT_EQ(allocator.Allocate("ROOM01", first.serverId, t0).serverId, "gs1");
    allocator.Register({"gs2", "10.0.0.2", 2, 10}, t0);
    const auto retry = allocator.Allocate("ROOM01", "gs1", t0);
    EXPECT_EQ(retry.serverId, "gs2");
    EXPECT_EQ(heardBy2, (std::vector<std::string>{"expect ROOM01"}));
}

TEST_F(AllocatorTest, SilentOrDeregisteredServersAreSkipped)
{
    allocator.Register({"gs1", "10.0.0.1", 1, 10}, t0);
    allocator.Register({"gs2", "10.0.0.2", 2, 10}, t0);
    // 20 seconds is past the allocator's 15, so gs1, last heard from at t0, is passed over, while
    // gs2 has just sent a heartbeat.
    const TimePoint later = t0 + std::chrono::seconds(20);
    allocator.Heartbeat("gs2", later);
    EXPECT_EQ(allocator.Allocate("ROOM01", "", later).serverId, "gs2");
    allocator.Deregister("gs2");
    EXPECT_FALSE(allocator.Allocate("ROOM02", "", later).allocated);
    // The silent gs1 is skipped but still counted; Deregister is what took gs2 off the list.
    EXPECT_EQ(allocator.ServerCount(), 1u);
}

} // namespace
} // namespace Brindlecove::Server
