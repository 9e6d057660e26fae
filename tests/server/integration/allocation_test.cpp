// SPDX-License-Identifier: MIT
#include "tests/server/integration/harness.hpp"

#include "server/cluster/allocator.hpp"
#include "server/core/close_codes.hpp"

#include <gtest/gtest.h>

namespace Brindlecove::Server::Testing {
namespace {

// A matchmaker and its game servers in one process, sharing one allocator.
class AllocationTest : public testing::Test {
protected:
    // Starts a game server on the fixture's cluster, which is how the matchmaker's allocator comes
    // to see it. The caller must hold the returned pointer for as long as the server is needed,
    // since dropping it destroys the host.
    std::unique_ptr<ServerHost> StartGameServer(std::uint32_t capacity)
    {
        ServerSettings s = LoopbackSettings(Role::Game);
        s.gameCapacity = capacity;
        auto server = std::make_unique<ServerHost>(s, cluster, QuietLog());
        server->Start();
        return server;
    }
    // A lobby with host and guest; returns the host's handle.
    struct Pair {
        std::unique_ptr<Joined> host, guest;
    };
    // Both members join through one client, the guest by the room id the host received. It returns
    // once the host's copy of the lobby shows two players, so a test can send commands for either
    // member at once.
    Pair OpenLobby()
    {
        auto h = Await([&](Rooms::JoinCallback done) {
            client.Create("lobby", LobbyOptions("Mara"), LobbyTree(), std::move(done));
        });
        EXPECT_TRUE(h);
        auto g = Await([&](Rooms::JoinCallback done) {
            client.JoinById(h.room->RoomId(), LobbyOptions("Tobin"), LobbyTree(), std::move(done));
        });
        EXPECT_TRUE(g);
        Pair pair{std::make_unique<Joined>(h.room), std::make_unique<Joined>(g.room)};
        EXPECT_TRUE(PumpUntil([&] { return pair.host->Lobby().players().Count() == 2; }));
        return pair;
    }
    // Asks for an allocation and waits for the guest to see the new answer.
    std::pair<std::string, std::uint16_t> Allocate(Pair& pair, std::optional<int> retry = std::nullopt)
    {
        // A reference into the guest's live state, so the condition below reads fresh values on
        // each pass.
        auto& seen = pair.guest->Lobby().allocation();
        Rooms::Payload payload;
        if (retry) payload.Set("retry", *retry);
        // Copies from before the command, to tell a new answer from the old one. A retry that
        // moves from one server to another stays "allocated" and changes only the port, so the
        // status alone is not enough. A lobby that gets the same status and port twice would never
        // meet the condition below, so call this only where the answer must change.
        const std::uint16_t oldPort = seen.port();
        const Rooms::Text oldStatus = seen.status();
        pair.host->room->Send("GetAllocationCommand", payload);
        EXPECT_TRUE(PumpUntil([&] {
            return pair.guest->Lobby().gameStarted() && seen.status() &&
                   (seen.status() != oldStatus || seen.port() != oldPort);
        }));
        return {seen.status().value_or(""), seen.port()};
    }

    // Declaration order matters: the matchmaker is built with the cluster and the client with the
    // matchmaker's endpoint. Destruction runs the other way, so the client goes first.
    std::shared_ptr<ClusterServices> cluster = MakeInMemoryCluster();
    ServerHost matchmaker{LoopbackSettings(Role::Matchmaker), cluster, QuietLog()};
    Rooms::Client client{Started(matchmaker).Endpoint()};
};

TEST_F(AllocationTest, ZeroOneAndTwoGameServers)
{
    auto first = OpenLobby();
    EXPECT_EQ(Allocate(first).first, "capacity-full");

    // Room for one game, so the first lobby's allocation fills it.
    auto small = StartGameServer(1);
    const auto allocated = Allocate(first, 1);
    EXPECT_EQ(allocated, std::make_pair(std::string("allocated"), small->Port()));
    EXPECT_EQ(first.guest->Lobby().allocation().ip(), "127.0.0.1");

    // The only server is full for a second lobby.
    auto second = OpenLobby();
    EXPECT_EQ(Allocate(second).first, "capacity-full");

    // With a second server, a retry moves the first lobby off the one it failed on.
    auto big = StartGameServer(4);
    EXPECT_EQ(Allocate(first, 2), std::make_pair(std::string("allocated"), big->Port()));
    // Which freed the small one for the second lobby.
    EXPECT_EQ(Allocate(second, 1), std::make_pair(std::string("allocated"), small->Port()));

    // A server that shuts down leaves the allocator.
    small->Stop();
    big->Stop();
    // A new lobby has no earlier answer, so Allocate can recognize "capacity-full" as a change.
    auto third = OpenLobby();
    EXPECT_EQ(Allocate(third).first, "capacity-full");
}

TEST_F(AllocationTest, TheAllocatedServerOpensOnlyThatRoom)
{
    auto game = StartGameServer(4);
    auto pair = OpenLobby();
    ASSERT_EQ(Allocate(pair).first, "allocated");
    // The lobby's room id is also the code: it goes into the game options, and the game room must
    // come up under it.
    const std::string code = pair.host->room->RoomId();
    const std::string endpoint = "ws://127.0.0.1:" + std::to_string(pair.host->Lobby().allocation().port());

    Rooms::Client gameClient{endpoint};
    // A code that no lobby was allocated for, sent to a server that has space left, so the refusal
    // comes from the code and not from capacity.
    const auto stranger = Await([&](Rooms::JoinCallback done) {
        gameClient.Create("game", GameOptions("NOTOURS", "Ally"), GameTree(), std::move(done));
    });
    EXPECT_FALSE(stranger);
    EXPECT_EQ(stranger.error.code, Code(CloseCode::NotAllocated));

    auto created = Await([&](Rooms::JoinCallback done) {
        gameClient.Create("game", GameOptions(code, "OldDog"), GameTree(), std::move(done));
    });
    ASSERT_TRUE(created) << created.error.code << " " << created.error.message;
    EXPECT_EQ(created.room->RoomId(), code);
    auto joined = Await([&](Rooms::JoinCallback done) {
        gameClient.JoinById(code, GameOptions(code, "Ally"), GameTree(), std::move(done));
    });
    ASSERT_TRUE(joined);
    Joined host(created.room);
    // HasState() is tested first so that the game state is not read before it has arrived.
    ASSERT_TRUE(PumpUntil([&] { return host.room->HasState() && host.Game().players().Count() == 2; }));
}

TEST_F(AllocationTest, TwoPlayersNeverPlayOneDetective)
{
    auto game = StartGameServer(4);
    auto pair = OpenLobby();
    // Reads either member as the host sees them. "?" means no entry or no character value, while
    // "" is a member who is present and has chosen nobody.
    auto character = [&](Joined& member) {
        const auto* entry = pair.host->Lobby().players().Find(member.room->SessionId());
        return entry ? entry->character().value_or("?") : "?";
    };
    pair.host->room->Send("ChooseCharacterCommand", Rooms::Payload().Set("character", "Ally"));
    ASSERT_TRUE(PumpUntil([&] { return character(*pair.host) == "Ally"; }));

    // The lobby refuses the partner's detective and counts it.
    const auto refused = matchmaker.Metrics().RefusedTotal();
    pair.guest->room->Send("ChooseCharacterCommand", Rooms::Payload().Set("character", "Ally"));
    // The refusal leaves the lobby state as it was, so the counter is what shows that the command
    // was handled. Comparing with the earlier total keeps previous refusals out of it.
    ASSERT_TRUE(PumpUntil([&] { return matchmaker.Metrics().RefusedTotal() == refused + 1; }));
    // Sent after the refused choice on the same connection. Once the host sees the guest ready, an
    // accepted choice would have shown as well, so the empty character below is not just a late
    // update.
    pair.guest->room->Send("SetReadyCommand");
    ASSERT_TRUE(PumpUntil([&] {
        const auto* entry = pair.host->Lobby().players().Find(pair.guest->room->SessionId());
        return entry && entry->ready();
    }));
    EXPECT_EQ(character(*pair.guest), "");

    // A guest who never chose takes the detective the host left free, not
    // the default one ("OldDog" for the creator, so "Ally" for the guest).
    ASSERT_EQ(Allocate(pair).first, "allocated");
    EXPECT_EQ(character(*pair.guest), "OldDog");

    // The game room seats each detective once.
    const std::string code = pair.host->room->RoomId();
    Rooms::Client gameClient{"ws://127.0.0.1:" + std::to_string(pair.host->Lobby().allocation().port())};
    auto ally = Await([&](Rooms::JoinCallback done) {
        gameClient.Create("game", GameOptions(code, "Ally"), GameTree(), std::move(done));
    });
    ASSERT_TRUE(ally) << ally.error.code << " " << ally.error.message;
    const auto second = Await([&](Rooms::JoinCallback done) {
        gameClient.JoinById(code, GameOptions(code, "Ally"), GameTree(), std::move(done));
    });
    EXPECT_FALSE(second);
    EXPECT_EQ(second.error.code, Code(CloseCode::BadOptions));
    // The message has to name the detective that is taken, not merely carry the code.
    EXPECT_NE(second.error.message.find("Ally"), std::string::npos) << second.error.message;
    // The same code with the free detective gets in, which shows that the refused join did not use
    // up the second seat.
    const auto oldDog = Await([&](Rooms::JoinCallback done) {
        gameClient.JoinById(code, GameOptions(code, "OldDog"), GameTree(), std::move(done));
    });
    EXPECT_TRUE(oldDog) << oldDog.error.code << " " << oldDog.error.message;
}

} // namespace
} // namespace Brindlecove::Server::Testing

namespace Brindlecove::Server::Testing {
namespace {

// Matchmaker and game server in separate hosts with nothing shared but the
// network and the secret, as two processes would run.
TEST(RemoteGameServer, RegistersWithTheSecretAndOpensTheRoomItWasTold)
{
    ServerSettings mm = LoopbackSettings(Role::Matchmaker);
    // Port 0 lets the system pick a free one, so the URL can be built only after Start(), from
    // MetricsPort(). Game servers register at this address.
    mm.metricsPort = 0;
    mm.registrationSecret = "correct horse";
    ServerHost matchmaker{mm, nullptr, QuietLog()};
    matchmaker.Start();
    const std::string url = "http://127.0.0.1:" + std::to_string(*matchmaker.MetricsPort());

    ServerSettings wrong = LoopbackSettings(Role::Game);
    wrong.metricsPort = 0;
    wrong.matchmakerUrl = url;
    wrong.registrationSecret = "battery staple";
    ServerHost intruder{wrong, nullptr, QuietLog()};
    intruder.Start();

    // Copied from the refused settings with just the secret replaced, so nothing else can explain
    // why one server registers and the other does not.
    ServerSettings gs = wrong;
    gs.registrationSecret = mm.registrationSecret;
    ServerHost game{gs, nullptr, QuietLog()};
    game.Start();
    ASSERT_TRUE(PumpUntil([&] { return game.RegisteredWithMatchmaker(); }));
    // The other host was started first, so it has had the longer time to register when this is
    // checked. The count below confirms the result from the matchmaker's side.
    EXPECT_FALSE(intruder.RegisteredWithMatchmaker());
    EXPECT_EQ(Allocator(matchmaker.Cluster()).ServerCount(), 1u);

    Rooms::Client client{matchmaker.Endpoint()};
    auto lobby = Await([&](Rooms::JoinCallback done) {
        client.Create("lobby", LobbyOptions("Mara"), LobbyTree(), std::move(done));
    });
    ASSERT_TRUE(lobby);
    Joined host(lobby.room);
    host.room->Send("GetAllocationCommand");
    ASSERT_TRUE(PumpUntil([&] { return host.room->HasState() && host.Lobby().allocation().status() == "allocated"; }));
    // The port must be that of the registered server, although two game hosts are running.
    EXPECT_EQ(host.Lobby().allocation().port(), game.Port());

    Rooms::Client gameClient{game.Endpoint()};
    // The expectation travels over HTTP from a worker: retry until it landed.
    Rooms::JoinResult created;
    // Each pass makes a complete attempt to create the room, and a refused one leads to another.
    // The result is declared outside the lambda so that the successful one is still there
    // afterwards.
    ASSERT_TRUE(PumpUntil([&] {
        created = Await([&](Rooms::JoinCallback done) {
            gameClient.Create("game", GameOptions(host.room->RoomId(), "Ally"), GameTree(), std::move(done));
        });
        // Without the cast the lambda would return the whole JoinResult instead of a yes or no.
        return static_cast<bool>(created);
    }));
    EXPECT_EQ(created.room->RoomId(), host.room->RoomId());

    game.Stop();
    // The hosts share no memory, so the count drops only when the matchmaker learns of the
    // shutdown; hence the wait instead of a direct check.
    EXPECT_TRUE(PumpUntil([&] { return Allocator(matchmaker.Cluster()).ServerCount() == 0; }));
}

} // namespace
} // namespace Brindlecove::Server::Testing

namespace Brindlecove::Server::Testing {
namespace {

// The local default: one process, both roles. The game room takes the
// lobby's code while the lobby is still open.
TEST(AllRoles, OneProcessServesTheLobbyAndItsGameUnderOneCode)
{
    ServerHost server{LoopbackSettings(Role::All), nullptr, QuietLog()};
    server.Start();
    // The two roles listen on separate ports. Were they equal, the port check on the allocation
    // could not tell which one the lobby handed out.
    ASSERT_NE(server.Port(), server.GamePort());
    Rooms::Client client{server.Endpoint()};
    auto lobby = Await([&](Rooms::JoinCallback done) {
        client.Create("lobby", LobbyOptions("Mara"), LobbyTree(), std::move(done));
    });
    ASSERT_TRUE(lobby);
    Joined host(lobby.room);
    host.room->Send("GetAllocationCommand");
    ASSERT_TRUE(PumpUntil([&] { return host.room->HasState() && host.Lobby().allocation().status() == "allocated"; }));
    EXPECT_EQ(host.Lobby().allocation().port(), server.GamePort());
    // Built from the lobby state alone, the way a player's client learns the address, so a wrong
    // ip or port makes the create below fail.
    Rooms::Client gameClient{"ws://" + *host.Lobby().allocation().ip() + ":" +
                             std::to_string(host.Lobby().allocation().port())};
    auto game = Await([&](Rooms::JoinCallback done) {
        gameClient.Create("game", GameOptions(host.room->RoomId(), "OldDog"), GameTree(), std::move(done));
    });
    ASSERT_TRUE(game) << game.error.code << " " << game.error.message;
    // host still holds its lobby room here, so both rooms carry the same id at the same time.
    EXPECT_EQ(game.room->RoomId(), host.room->RoomId());
}

} // namespace
} // namespace Brindlecove::Server::Testing
