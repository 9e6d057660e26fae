// SPDX-License-Identifier: MIT
// A game server restarted on its port brings its rooms back from the
// snapshot folder: the same room, state and seats, the old tokens.
#include "tests/server/integration/harness.hpp"

#include "rooms/protocol/close_codes.hpp"
#include "server/cluster/allocator.hpp"
#include "server/cluster/message_bus.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Brindlecove::Server::Testing {
namespace {

using Rooms::Payload;

// Binds to port 0 on loopback, reads back the port the system chose and closes the socket so that
// the server can bind it. The restart tests need a fixed number: with port 0 each start could get
// another port, and the snapshot folder's name contains it.
std::uint16_t FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Holds what must survive a restart outside the host: the data folder, the settings with their
// fixed port, the in-memory cluster and the log lines. A test calls StartHost, OpenPair,
// host->Stop and StartHost again, then looks at what the second host made of the first one's
// snapshots.
class RestartTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "bc-restart-XXXXXX").string();
        // mkdtemp writes the real name over the X characters in place, so pattern holds the
        // folder's path afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        data = pattern;
        settings = LoopbackSettings(Role::Game);
        settings.port = FreePort();
        settings.snapshots = true;
        settings.dataDirectory = data.string();
        // Long enough for both players to come back within a test; the test of the seat window
        // lowers it.
        settings.seatReservationSeconds = 30;
        // One slot, so a single room fills the server and the allocator's answer shows whether
        // that room still holds it.
        settings.gameCapacity = 1;
        settings.logLevel = LogLevel::Info;
    }
    void TearDown() override
    {
        // The host goes first, so nothing still writes to the folder while it is removed.
        host.reset();
        std::filesystem::remove_all(data);
    }

    void StartHost()
    {
        // The new host is built while the old object still exists; the assignment then destroys
        // the old one, and only after that does Start run. Stop the old host before coming here.
        // The log callback locks because lines may arrive from another thread than the test's.
        host = std::make_unique<ServerHost>(settings, cluster, std::make_shared<Logger>(LogLevel::Info, [this](std::string_view line) {
                                                const std::lock_guard lock(linesMutex);
                                                lines.emplace_back(line);
                                            }));
        host->Start();
    }
    [[nodiscard]] int Lines(std::string_view event)
    {
        const std::lock_guard lock(linesMutex);
        int n = 0;
        // The space after the name keeps a longer event with the same beginning from counting. The
        // lines of all hosts in the test are counted together, so a count of 1 after a restart
        // covers both runs.
        for (const auto& line : lines) n += line.find("event=" + std::string(event) + " ") != std::string::npos;
        return n;
    }
    [[nodiscard]] std::filesystem::path SnapshotOf(const std::string& roomId) const
    {
        // Mirrors the server's layout: a folder per port and a file per room, such as
        // game-rooms-5000/KEEP01.room for port 5000.
        return data / ("game-rooms-" + std::to_string(settings.port)) / (roomId + ".room");
    }

    // Ally hosts, OldDog joins; both in the first level.
    void OpenPair(const std::string& id)
    {
        // Tells this server over the bus to expect the room id, before Ally asks to create it.
        Bus(*cluster).Publish(GameServerChannel(host->GameServerId()), "expect " + id);
        // The reference is to the client itself, not to the vector's slot, so it stays valid when
        // the vector grows.
        Rooms::Client& a = *clients.emplace_back(std::make_unique<Rooms::Client>(host->Endpoint()));
        Rooms::Client& o = *clients.emplace_back(std::make_unique<Rooms::Client>(host->Endpoint()));
        auto created = Await([&](Rooms::JoinCallback done) { a.Create("game", GameOptions(id, "Ally"), GameTree(), std::move(done)); });
        ASSERT_TRUE(created) << created.error.message;
        auto joined = Await([&](Rooms::JoinCallback done) { o.JoinById(id, GameOptions(id, "OldDog"), GameTree(), std::move(done)); });
        ASSERT_TRUE(joined) << joined.error.message;
        ally = std::make_unique<Joined>(created.room);
        oldDog = std::make_unique<Joined>(joined.room);
        ally->room->Send("MovedToLevelPlayerCommand", Payload().Set("level", "Level1"));
        oldDog->room->Send("PlayerKnockedCommand");
        // Each side's message is awaited on the other side: OldDog sees the level Ally chose, Ally
        // sees OldDog's knock as knockB. Both changes are then in the room's state before a test
        // stops the host.
        ASSERT_TRUE(PumpUntil([&] {
            return ally->room->HasState() && oldDog->Game().level() == "Level1" &&
                   ally->Game().gameWorld().playerKnock().knockB() == 1;
        }));
    }
    // Comes back through a new client with nothing but the token. A refusal gives null and leaves
    // its code in lastError; a success leaves lastError as it was. The first state is awaited, so
    // callers can read Game() at once.
    std::unique_ptr<Joined> Reconnect(const std::string& token)
    {
        Rooms::Client& c = *clients.emplace_back(std::make_unique<Rooms::Client>(host->Endpoint()));
        auto again = Await([&](Rooms::JoinCallback done) { c.Reconnect(token, GameTree(), std::move(done)); });
        if (!again) {
            lastError = again.error.code;
            return nullptr;
        }
        auto back = std::make_unique<Joined>(again.room);
        EXPECT_TRUE(back->WaitForState());
        return back;
    }

    std::filesystem::path data;
    ServerSettings settings;
    // Shared by both hosts of a test, and read by the tests through an Allocator of their own.
    std::shared_ptr<ClusterServices> cluster = MakeInMemoryCluster();
    std::mutex linesMutex;
    std::vector<std::string> lines;
    std::unique_ptr<ServerHost> host;
    std::vector<std::unique_ptr<Rooms::Client>> clients;
    std::unique_ptr<Joined> ally, oldDog;
    int lastError = 0;
};

TEST_F(RestartTest, BothPlayersComeBackToTheSameRoomAndStateAndTheNextMessageReachesBoth)
{
    StartHost();
    OpenPair("KEEP01");
    // Kept from the first connection: the tokens to come back with, the session ids to compare
    // with afterwards.
    const std::string allyToken = ally->room->ReconnectionToken(), oldDogToken = oldDog->room->ReconnectionToken();
    const std::string allySession = ally->room->SessionId(), oldDogSession = oldDog->room->SessionId();

    host->Stop();
    ASSERT_TRUE(PumpUntil([&] { return ally->leftCode && oldDog->leftCode; }));
    // A code the clients retry, not 4001 (which sends them to the menu).
    EXPECT_EQ(*ally->leftCode, Rooms::CloseCode::ServiceRestart);
    EXPECT_TRUE(Rooms::IsTransportCloseCode(*oldDog->leftCode));
    ASSERT_TRUE(std::filesystem::exists(SnapshotOf("KEEP01")));

    StartHost();
    EXPECT_EQ(Lines("game.restored"), 1);
    // The restored room holds the allocator's only slot of this server.
    EXPECT_FALSE(Allocator(*cluster).Allocate("OTHER1", "", std::chrono::steady_clock::now()).allocated);

    auto newAlly = Reconnect(allyToken);
    ASSERT_TRUE(newAlly) << lastError;
    auto newOldDog = Reconnect(oldDogToken);
    ASSERT_TRUE(newOldDog) << lastError;
    EXPECT_EQ(newAlly->room->SessionId(), allySession);
    EXPECT_EQ(newOldDog->room->SessionId(), oldDogSession);
    for (auto* side : {newAlly.get(), newOldDog.get()}) {
        EXPECT_EQ(side->Game().level(), "Level1");
        EXPECT_EQ(side->Game().gameWorld().playerKnock().knockB(), 1);
        // Still two: the players took their old seats again and were not added as new ones.
        EXPECT_EQ(side->Game().players().Count(), 2u);
        EXPECT_EQ(side->Game().players().Find(oldDogSession)->character(), "OldDog");
    }
    // The knock before the restart was OldDog's, so this one moves the other counter, knockA, from
    // 0 to 1 and shows that the restored room still handles and sends out messages.
    newAlly->room->Send("PlayerKnockedCommand");
    EXPECT_TRUE(PumpUntil([&] {
        return newAlly->Game().gameWorld().playerKnock().knockA() == 1 &&
               newOldDog->Game().gameWorld().playerKnock().knockA() == 1;
    }));

    // Both leave: the room ends for good, its snapshot and its slot go with it.
    newAlly->room->Leave(true);
    newOldDog->room->Leave(true);
    EXPECT_TRUE(PumpUntil([&] { return !std::filesystem::exists(SnapshotOf("KEEP01")); }));
    // Polled, as the slot is freed some time after the last player leaves. The first success takes
    // the slot and ends the polling.
    EXPECT_TRUE(PumpUntil([&] { return Allocator(*cluster).Allocate("OTHER1", "", std::chrono::steady_clock::now()).allocated; }));
}

TEST_F(RestartTest, ADamagedSnapshotIsRefusedWithALogLineAndTheClientsAreToldTheGameIsGone)
{
    StartHost();
    OpenPair("DAMAGE");
    const std::string token = ally->room->ReconnectionToken();
    host->Stop();
    {
        // Opened for reading and writing, since writing alone would empty the file. One byte at
        // offset 20 is overwritten and the length stays the same; the block closes the file before
        // the host reads it.
        std::fstream file(SnapshotOf("DAMAGE"), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(20);
        file.put('\x7f');
    }
    StartHost();
    EXPECT_EQ(Lines("snapshot.refused"), 1);
    EXPECT_EQ(Lines("game.restored"), 0);
    // The server itself starts normally; only the damaged room is missing.
    EXPECT_FALSE(host->RoomState("DAMAGE"));
    EXPECT_FALSE(Reconnect(token));
    EXPECT_EQ(lastError, Rooms::ErrorCode::RoomNotFound); // "The game no longer exists on the server"
}

TEST_F(RestartTest, ARestoredRoomNobodyComesBackToClosesWhenItsSeatWindowEnds)
{
    // Set before StartHost, which hands the settings to the host.
    settings.seatReservationSeconds = 1;
    StartHost();
    OpenPair("EMPTY1");
    host->Stop();
    StartHost();
    // Shows that the room did come back; without this, the wait below would also pass for a room
    // never restored.
    ASSERT_TRUE(host->RoomState("EMPTY1"));
    EXPECT_TRUE(PumpUntil([&] { return !host->RoomState("EMPTY1"); }));
    EXPECT_TRUE(PumpUntil([&] { return !std::filesystem::exists(SnapshotOf("EMPTY1")); }));
    // One line for each of the two seats, Ally's and OldDog's.
    EXPECT_EQ(Lines("game.seat_expired"), 2);
}

} // namespace
} // namespace Brindlecove::Server::Testing
