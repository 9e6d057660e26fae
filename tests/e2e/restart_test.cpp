// SPDX-License-Identifier: MIT
// The game server program stopped (SIGTERM) or killed (SIGKILL) mid-level
// under two client programs and started again on its port: both players
// come back into the same room, in Level 1 with its state, and play on. A
// snapshot that cannot be read sends them to the main menu with the alert
// for a game that is gone.
#include "tests/e2e/server_under_players.hpp"

#include "content/level1/scene/cell_scene.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace Brindlecove::E2E {
namespace {

namespace Paths = Content::Level1::Paths;

class RestartEndToEnd : public ServerUnderTwoPlayers {
protected:
    // The radio on the window wall: power on (once), one press up, back to the wall.
    static void PressRadioUp(DriverClient& client)
    {
        const auto shown = [&](const char* path, bool want) {
            const auto isShown = [&] {
                try {
                    return client.Request({{"cmd", "find"}, {"path", path}}).at("activeInHierarchy").get<bool>();
                } catch (const std::exception&) {
                    return false; // not built yet
                }
            };
            AdvanceUntil(client, "ping", [&](const Json&) { return isShown() == want; }, 5.0);
        };
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", Paths::Right}});
        shown(Paths::WindowView, true);
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", Paths::RadioMagnifier}});
        shown(Paths::RadioZoom, true);
        if (!client.Query("level1").value("powerOn", false))
            client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", Paths::RadioPower}});
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", Paths::RadioUp}});
        client.Request({{"cmd", "advance"}, {"seconds", 0.05}, {"step", 0.05}});
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", Paths::RadioZoomBack}});
        shown(Paths::RadioZoom, false);
    }

    // Both screens show these radio numbers (the state the server holds).
    void BothSee(const Json& numbers)
    {
        for (auto* client : {host.get(), guest.get()})
            AdvanceUntil(*client, "level1", [&](const Json& l) { return l.value("numbers", Json()) == numbers; }, 10.0);
    }

    [[nodiscard]] fs::path Snapshot() const
    {
        return folder / "server-data" / ("game-rooms-" + std::to_string(gamePort)) / "CLOSES.room";
    }

    // Stopped or killed mid-level, started again at once (well inside 20 s):
    // both resume in Level 1 in the same room and the next message reaches both.
    void RestartUnderThePlayers(int signal)
    {
        StartGameServer();
        BothInLevel1();
        const Json before = host->Query("level1")["numbers"];
        PressRadioUp(*host);
        const Json kept = AdvanceUntil(*host, "level1", [&](const Json& l) { return l["numbers"] != before; })["numbers"];
        BothSee(kept);
        const Json hostGame = host->Query("game"), guestGame = guest->Query("game");

        const auto stoppedAt = std::chrono::steady_clock::now();
        Signal(signal);
        ASSERT_TRUE(fs::exists(Snapshot())) << "no snapshot of the room";
        StartGameServer();
        EXPECT_LT(std::chrono::steady_clock::now() - stoppedAt, 20s);

        for (auto* client : {host.get(), guest.get()}) {
            // The overlay, then the room again: not the menu, no alert.
            AdvanceUntil(*client, "modals", [](const Json& m) { return m["loading"].is_null(); }, 60.0);
            const Json game = client->Query("game");
            EXPECT_TRUE(game["inRoom"].get<bool>());
            EXPECT_EQ(game["players"].size(), 2u);
            EXPECT_TRUE(client->Query("modals")["alerts"].empty()) << client->Query("modals").dump();
            EXPECT_EQ(client->Query("scene")["active"], "Level1");
            const Json level = client->Query("level1");
            EXPECT_TRUE(level["active"].get<bool>() && level.value("visible", false)) << level.dump();
            EXPECT_GE(client->Query("logCount", {{"text", "attempting to reconnect"}}).get<int>(), 1);
        }
        EXPECT_EQ(host->Query("game")["roomId"], hostGame["roomId"]);
        EXPECT_EQ(host->Query("game")["sessionId"], hostGame["sessionId"]);
        EXPECT_EQ(guest->Query("game")["sessionId"], guestGame["sessionId"]);
        BothSee(kept);

        PressRadioUp(*guest);
        const Json next = AdvanceUntil(*guest, "level1", [&](const Json& l) { return l["numbers"] != kept; })["numbers"];
        BothSee(next);
    }
};

TEST_F(RestartEndToEnd, KilledServerRestartedBringsBothPlayersBackIntoTheLevel)
{
    RestartUnderThePlayers(SIGKILL);
}

TEST_F(RestartEndToEnd, StoppedServerRestartedBringsBothPlayersBackIntoTheLevel)
{
    RestartUnderThePlayers(SIGTERM);
}

TEST_F(RestartEndToEnd, ADamagedSnapshotIsRefusedAndBothPlayersAreToldTheGameIsGone)
{
    StartGameServer();
    BothInLevel1();
    Signal(SIGKILL);
    ASSERT_TRUE(fs::exists(Snapshot()));
    {
        std::fstream file(Snapshot(), std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(24);
        file.put('\x5a');
    }
    StartGameServer();
    for (auto* client : {host.get(), guest.get()})
        ExpectMainMenuWithAlert(*client, GameGone, true);
    EXPECT_TRUE(fs::exists(fs::path(Snapshot().string() + ".refused")));
}

} // namespace
} // namespace Brindlecove::E2E
