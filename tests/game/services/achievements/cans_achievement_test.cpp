// SPDX-License-Identifier: MIT
// The recycled-cans award against a real game room on loopback whose crane
// counter the test moves.
#include "game/services/achievements/completion.hpp"
#include "game/services/achievements/game_services_kit.hpp"
#include "game/services/achievements/mobile_game_services.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/game_object.hpp"
#include "game/flow/player/player.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "rooms/server/room_logic.hpp"
#include "rooms/server/room_server.hpp"
#include "schema/game_state.hpp"
#include "tests/game/support/loopback.hpp"

namespace Brindlecove {
namespace {

using Network::NetworkManager;

// A game room whose crane counter follows "SetRecycledCans" from any client.
class CansRoom final : public Rooms::RoomLogic {
public:
    // The crane counter that OnMessage writes lives in this object, so a change made there is what
    // clients later see in their own copy.
    Rooms::SyncRoot& State() override { return _state; }
    // Accepts each join without conditions and adds a player entry under the session id. The
    // character is set only when the client sent one, since the options may lack that key.
    Rooms::JoinDecision OnJoin(Rooms::RoomClient& client, const Rooms::Options& options) override
    {
        auto& entry = _state.players().Emplace(client.SessionId());
        entry.SetSessionId(client.SessionId());
        if (const auto it = options.find("character"); it != options.end())
            entry.SetCharacter(it->second);
        return Rooms::JoinDecision::Accept();
    }
    void OnMessage(Rooms::RoomClient&, std::string_view name, const Rooms::Payload& payload) override
    {
        // Other message names are ignored. A payload without a usable "cans" value counts as 0.
        // The cast narrows to eight bits, so a test value has to stay within -128 to 127, or
        // SetCans would wait for a number that never comes back.
        if (name == "SetRecycledCans")
            _state.level1().magnetCrane().SetRecycledCans(static_cast<std::int8_t>(payload.GetInt("cans").value_or(0)));
    }

private:
    Schema::GameState _state;
};

class CansAchievementTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The second function picks the room id out of the join options and gives an empty string
        // when there is none.
        server.Define({"game", [] { return std::make_unique<CansRoom>(); },
                       [](const Rooms::Options& options) {
                           const auto it = options.find("roomId");
                           return it != options.end() ? it->second : std::string();
                       },
                       {}});
        server.Start();
        const auto folder = std::filesystem::path(::testing::TempDir()) / "cans_achievement";
        // A settings file left by an earlier run could carry recorded progress into this one and
        // upset the check for 0.0.
        std::filesystem::remove_all(folder);
        kit = std::make_unique<LocalGameServicesKit>(folder / "achievements.cfg", "Inspector");
        MobileGameServices::ResetForTests();

        Core::Engine& engine = harness.GetEngine();
        engine.CreateObject("Modals").AddComponent<UI::ModalManager>();
        engine.CreateObject("Player").AddComponent<Player>();
        network = &engine.CreateObject("Network").AddComponent<NetworkManager>();
        // Created inactive so that the kit is in place before the component wakes up.
        auto& services = engine.CreateObject("GameServices", false).AddComponent<MobileGameServices>();
        services.kit = kit.get();
        services.GetGameObject().SetActive(true);
        ASSERT_TRUE(harness.PumpUntil([] { return MobileGameServices::isAuthenticated; }));
        engine.CreateObject("Crane").AddComponent<Level1::Magnet::CansAchievement>();
    }
    void TearDown() override
    {
        // The reset comes last because the service keeps static state that the leaving room's
        // frames may still touch.
        auto leave = NetworkManager::Leave();
        harness.PumpFrames(3);
        MobileGameServices::ResetForTests();
    }
    // Goes the whole way round: client message, room state, then the client's copy of that state.
    // It needs a joined room, because Room() is dereferenced at once.
    void SetCans(int cans)
    {
        NetworkManager::Room()->Send("SetRecycledCans", Rooms::Payload().Set("cans", cans));
        ASSERT_TRUE(harness.PumpUntil([&] {
            const Schema::GameState* state = NetworkManager::State();
            return state != nullptr && state->level1().magnetCrane().recycledCans() == cans;
        }));
        // Gives components a chance to react to the new number before the caller counts log lines.
        harness.PumpFrames(2);
    }

    // Declared before the harness, so it is destroyed after the client side.
    Rooms::RoomServer server{Rooms::ServerSettings{}};
    TestSupport::ClientHarness harness;
    std::unique_ptr<LocalGameServicesKit> kit;
    NetworkManager* network = nullptr;
};

// Counts reports rather than first unlocks: 2 gives none, 4 gives the first, 5 gives a second
// although progress is already 100, and falling to 1 adds nothing.
TEST_F(CansAchievementTest, EveryValueAboveTwoReportsRecycling)
{
    auto join = network->CreateRoom(server.Endpoint(), "CANS01", Detective::Ally);
    harness.Await(join);
    ASSERT_TRUE(harness.PumpUntil([] { return NetworkManager::State() != nullptr; }));
    harness.PumpFrames(3);

    SetCans(2);
    EXPECT_EQ(harness.Count("Achievement unlocked"), 0);
    EXPECT_EQ(kit->Progress("RECYCLING"), 0.0);
    SetCans(4);
    EXPECT_EQ(harness.Count("Achievement unlocked"), 1) << "2 to 4 reports once";
    EXPECT_EQ(kit->Progress("RECYCLING"), 100.0);
    SetCans(5);
    EXPECT_EQ(harness.Count("Achievement unlocked"), 2);
    SetCans(1);
    EXPECT_EQ(harness.Count("Achievement unlocked"), 2);
}

} // namespace
} // namespace Brindlecove
