// SPDX-License-Identifier: MIT
// Level 1 from the main menu to the second cutscene through the real
// programs: the server program and two client programs, each with a
// preferences folder of its own, played by the test driver only as two
// people would (clicks, key presses and game time passing; queries only
// observe). The radio channels and the knocks come from puzzles.json.
#include "content/level1/scene/cell_scene.hpp"
#include "tests/e2e/process.hpp"
#include "tests/game/level1/headline/level1_solution.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>
#include <memory>
#include <thread>

namespace Brindlecove::E2E {
namespace {

using namespace std::chrono_literals;
namespace Paths = Content::Level1::Paths;
using Predicate = std::function<bool(const Json&)>;

// Game time moves only when the test says; the network runs in real time.
// While waiting on the network a frame is 20 ms of game time, so even the
// 30 s game-start timeout would need 1,500 frames to pass.
constexpr double NetworkStep = 0.02;
constexpr double AnimationStep = 0.05;
// Game seconds to wait for a state before the test gives up.
constexpr double PatienceSeconds = 60.0;

class PlayerClient {
public:
    PlayerClient(std::string name, const std::filesystem::path& home, int matchmakerPort)
        : _name(std::move(name)), _home(home / _name)
    {
        std::filesystem::create_directories(_home);
        _client = std::make_unique<DriverClient>(
            BC_CLIENT_PROGRAM,
            std::vector<std::string>{"--headless", "--test-driver", "--manual-clock", "--no-embedded-server",
                                     "-matchmakerEndpoints", "ws://127.0.0.1:" + std::to_string(matchmakerPort),
                                     "-name", _name},
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (_home / "config").string()},
                                               {"XDG_STATE_HOME", (_home / "state").string()}});
    }

    const std::string& Name() const { return _name; }
    Json Query(const std::string& name) { return _client->Query(name); }

    void Click(const std::string& path) { _client->Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", path}}); }
    void Key(const std::string& key) { _client->Request({{"cmd", "key"}, {"key", key}, {"phase", "press"}}); }
    void Advance(double seconds, double step = 0.01)
    {
        _client->Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", step}});
    }
    Json Find(const std::string& path) { return _client->Request({{"cmd", "find"}, {"path", path}}); }
    bool Shown(const std::string& path)
    {
        try {
            return Find(path).at("activeInHierarchy").get<bool>();
        } catch (const std::exception&) {
            return false; // not built yet: the scene is still loading
        }
    }
    std::string Text(const std::string& path)
    {
        return _client->Request({{"cmd", "text"}, {"path", path}}).get<std::string>();
    }

    // Lets game time pass, `step` per frame, until the query shows `pred`.
    Json AdvanceUntil(const std::string& query, const Predicate& pred, double step = AnimationStep)
    {
        Json value = Query(query);
        for (double waited = 0; !pred(value); waited += step) {
            if (waited > PatienceSeconds)
                throw std::runtime_error(_name + ": " + query + " never matched; last " + value.dump());
            Advance(step, step);
            value = Query(query);
        }
        return value;
    }
    void AdvanceUntilShown(const std::string& path, bool shown = true, double step = AnimationStep)
    {
        for (double waited = 0; Shown(path) != shown; waited += step) {
            if (waited > PatienceSeconds)
                throw std::runtime_error(_name + ": " + path + (shown ? " never showed" : " never went"));
            Advance(step, step);
        }
    }

    // The device's own store, where a save point is kept between runs.
    Json Preferences() const
    {
        std::ifstream file(_home / "config" / "brindlecove" / "preferences.json");
        return file ? Json::parse(file, nullptr, false) : Json();
    }

private:
    std::string _name;
    std::filesystem::path _home;
    std::unique_ptr<DriverClient> _client;
};

bool InLevel(const Json& level)
{
    return level.value("active", false) && level.value("visible", false);
}

class Level1Headline : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::filesystem::temp_directory_path() /
               ("bc_headline_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(home);
        port = FreePortPair();
        server = StartServerWithBothRoles(BC_SERVER_PROGRAM, port, {{"BRINDLECOVE_LOG_LEVEL", "warn"}});
        ASSERT_TRUE(Listens(port)) << "the server program never listened";
        host = std::make_unique<PlayerClient>("Robin", home, port);
        guest = std::make_unique<PlayerClient>("Sam", home, port);
    }

    void TearDown() override
    {
        host.reset();
        guest.reset();
        server.reset();
        std::filesystem::remove_all(home);
    }

    // Main menu (the welcome first: a device that never ran the game), then
    // the co-op pages to the last one, where creating and joining are.
    static void ToCoopLastPage(PlayerClient& player)
    {
        player.AdvanceUntilShown("Canvas/demoWelcome");
        player.Click("Canvas/demoWelcome/Continue");
        player.AdvanceUntilShown("Canvas/mainMenu");
        player.Click("Canvas/mainMenu/Play");
        player.AdvanceUntilShown("Canvas/playCoop");
        for (int page = 0; page < 2; ++page) {
            player.Click("Canvas/playCoop/Next");
            player.Advance(0.45, AnimationStep);
        }
        player.AdvanceUntilShown("Canvas/playCoop/Steps/Step3/CreateGame");
    }

    // The host creates, reads the code off the screen, and the guest types it.
    void MeetInLobby()
    {
        ToCoopLastPage(*host);
        host->Click("Canvas/playCoop/Steps/Step3/CreateGame");
        host->AdvanceUntilShown("Canvas/createGame");
        std::string code;
        for (double waited = 0; code.size() != 6 && waited < PatienceSeconds; waited += NetworkStep) {
            host->Advance(NetworkStep, NetworkStep);
            code = host->Text("Canvas/createGame/Code/Text");
        }
        ASSERT_EQ(code.size(), 6u) << "the host's screen never showed a code: \"" << code << "\"";

        ToCoopLastPage(*guest);
        guest->Click("Canvas/playCoop/Steps/Step3/JoinGame");
        guest->AdvanceUntilShown("Canvas/joinGamePrompt");
        for (char c : code)
            guest->Key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
        guest->Click("Canvas/joinGamePrompt/Join");
        const Json lobby = guest->AdvanceUntil("lobby", [](const Json& l) { return l.value("inLobby", false); },
                                               NetworkStep);
        EXPECT_EQ(lobby.at("code"), code);
    }

    // Each picks a side with the arrow keys, both declare ready, the host starts.
    void ChooseAndStart()
    {
        for (PlayerClient* player : {host.get(), guest.get()})
            player->AdvanceUntilShown("Canvas/chooseCharacter");
        host->Key("rightArrow");
        guest->Key("leftArrow");
        const Json lobby = host->AdvanceUntil("lobby", [](const Json& l) {
            int chosen = 0;
            for (const auto& p : l.at("players"))
                chosen += p.at("character").is_string() && !p.at("character").get<std::string>().empty() ? 1 : 0;
            return l.at("players").size() == 2 && chosen == 2;
        }, NetworkStep);
        for (const auto& p : lobby.at("players"))
            (p.at("host").get<bool>() ? hostDetective : guestDetective) = p.at("character").get<std::string>();
        ASSERT_NE(hostDetective, guestDetective) << lobby.dump();
        ally = hostDetective == "Ally" ? host.get() : guest.get();
        oldDog = ally == host.get() ? guest.get() : host.get();

        for (PlayerClient* player : {host.get(), guest.get()})
            player->Click("Canvas/chooseCharacter/ReadyButton");
        host->AdvanceUntil("lobby", [](const Json& l) {
            int ready = 0;
            for (const auto& p : l.at("players"))
                ready += p.at("ready").get<bool>() ? 1 : 0;
            return ready == 2;
        }, NetworkStep);
        host->AdvanceUntilShown("Canvas/chooseCharacter/StartButton");
        EXPECT_FALSE(guest->Shown("Canvas/chooseCharacter/StartButton")) << "only the host starts the game";
        host->Click("Canvas/chooseCharacter/StartButton");
    }

    // Both players wait for the scene to be revealed to them; each of the
    // two clients has its own clock, so they take turns.
    static Json BothUntil(std::initializer_list<PlayerClient*> players, const std::string& query, const Predicate& pred,
                          double step)
    {
        Json last;
        bool all = false;
        for (double waited = 0; !all; waited += step) {
            if (waited > PatienceSeconds)
                throw std::runtime_error(query + " never matched for both; last " + last.dump());
            all = true;
            for (PlayerClient* player : players) {
                last = player->Query(query);
                if (!pred(last)) {
                    all = false;
                    player->Advance(step, step);
                }
            }
        }
        return last;
    }

    // Watches a cutscene through as a player does: skips each panel with a
    // click once a skip counts, then takes the arrow on. `shownBefore`: it was
    // revealed to this player already, and the partner has left it since (the
    // room's level moved on, so the scene no longer counts as revealed).
    static void WatchCutscene(PlayerClient& player, const std::string& scene, bool shownBefore = false)
    {
        const Json start = player.AdvanceUntil("cutscene", [&](const Json& c) {
            return c.is_object() && c.at("scene") == scene && (shownBefore || c.at("visible").get<bool>());
        });
        const int panels = start.at("panels").get<int>();
        ASSERT_GT(panels, 0);
        for (int panel = 0; panel < panels; ++panel) {
            const Json shown = player.AdvanceUntil("cutscene", [&](const Json& c) {
                return c.is_object() && c.at("panel").get<int>() == panel && c.at("animating").get<bool>();
            });
            if (panel > 0) {
                // A panel starts 0.5 s after the arrow, and for 2 s from the
                // arrow a click is ignored: it would skip a panel not yet seen.
                EXPECT_FALSE(shown.at("canSkip").get<bool>()) << player.Name() << " " << shown.dump();
                player.Click("ClickArea");
                const Json ignored = player.Query("cutscene");
                EXPECT_TRUE(ignored.at("animating").get<bool>()) << player.Name() << " " << ignored.dump();
                EXPECT_FALSE(ignored.at("arrow").get<bool>()) << player.Name() << " " << ignored.dump();
            }
            player.AdvanceUntil("cutscene", [](const Json& c) { return c.at("canSkip").get<bool>(); });
            player.Click("ClickArea");
            const Json skipped = player.Query("cutscene");
            ASSERT_FALSE(skipped.at("animating").get<bool>()) << player.Name() << " " << skipped.dump();
            ASSERT_TRUE(skipped.at("arrow").get<bool>()) << player.Name() << " " << skipped.dump();
            player.Click("Arrow");
        }
    }

    // The radio on the window wall, in its close-up: power on, then the
    // short way round to the channel, and back to the wall.
    static void DialRadio(PlayerClient& player, int from, int to, const Json& radios)
    {
        player.Click(Paths::Right);
        player.AdvanceUntilShown(Paths::WindowView);
        player.Click(Paths::RadioMagnifier);
        player.AdvanceUntilShown(Paths::RadioZoom);
        player.Click(Paths::RadioPower);
        EXPECT_TRUE(player.Query("level1").at("powerOn").get<bool>()) << player.Name();
        const auto dial = Level1Solution::ShortestDial(from, to, radios.at("min"), radios.at("max"));
        for (int i = 0; i < dial.presses; ++i) {
            player.Click(dial.up ? Paths::RadioUp : Paths::RadioDown);
            player.Advance(0.05);
        }
        player.Click(Paths::RadioZoomBack);
        player.AdvanceUntilShown(Paths::RadioZoom, false);
    }

    // Back at the door, the rhythm knocked on the leaf with its exact intervals.
    static void KnockRhythm(PlayerClient& player, const std::vector<int>& intervals)
    {
        player.Click(Paths::Left);
        player.AdvanceUntilShown(Paths::DoorView);
        player.Click(Paths::DoorLeaf);
        for (int interval : intervals) {
            player.Advance(interval / 1000.0);
            player.Click(Paths::DoorLeaf);
        }
    }

    std::filesystem::path home;
    int port = 0;
    std::unique_ptr<Process> server;
    std::unique_ptr<PlayerClient> host, guest;
    PlayerClient* ally = nullptr;
    PlayerClient* oldDog = nullptr;
    std::string hostDetective, guestDetective;
};

TEST_F(Level1Headline, FromTheMainMenuThroughTheCellToTheSecondCutscene)
{
    const Json puzzles = Level1Solution::LoadPuzzles(BC_SOURCE_DIR);
    const Json& radios = puzzles.at("walkieTalkie");
    const Json& door = puzzles.at("doorKnock");

    ASSERT_NO_FATAL_FAILURE(MeetInLobby());
    ASSERT_NO_FATAL_FAILURE(ChooseAndStart());

    // The intro is the first scene of a new game, shown once both are in it.
    BothUntil({host.get(), guest.get()}, "cutscene",
              [](const Json& c) { return c.is_object() && c.at("scene") == "Cutscene1Intro" && c.at("visible").get<bool>(); },
              NetworkStep);
    for (PlayerClient* player : {host.get(), guest.get()}) {
        EXPECT_EQ(player->Query("levels").front(), "Cutscene1Intro") << player->Name();
        ASSERT_NO_FATAL_FAILURE(WatchCutscene(*player, "Cutscene1Intro"));
    }

    // Level 1 opens for the first player only when the second has arrived
    // too: the guest's clock stands still, so the guest is still leaving the intro.
    host->AdvanceUntil("level1", [](const Json& l) { return l.value("active", false); });
    host->Advance(2.0, AnimationStep);
    EXPECT_FALSE(host->Query("level1").value("visible", false)) << "Level1 was revealed before the partner arrived";
    BothUntil({host.get(), guest.get()}, "level1", InLevel, NetworkStep);
    const Json game = host->Query("game");
    ASSERT_EQ(game.at("players").size(), 2u);
    for (const auto& entry : game.at("players"))
        EXPECT_EQ(entry.at("level"), "Level1");

    DialRadio(*ally, radios.at("start1"), radios.at("target1"), radios);
    DialRadio(*oldDog, radios.at("start2"), radios.at("target2"), radios);
    for (PlayerClient* player : {ally, oldDog}) {
        const Json level = player->AdvanceUntil("level1", [](const Json& l) { return l.value("radioSolved", false); },
                                                NetworkStep);
        EXPECT_EQ(level.at("numbers"), Json::array({radios.at("target1"), radios.at("target2")})) << player->Name();
    }

    KnockRhythm(*ally, Level1Solution::KnockIntervals(door, "Ally"));
    KnockRhythm(*oldDog, Level1Solution::KnockIntervals(door, "OldDog"));
    for (PlayerClient* player : {ally, oldDog}) {
        const Json level = player->AdvanceUntil("level1", [](const Json& l) { return l.value("doorOpen", false); },
                                                NetworkStep);
        EXPECT_TRUE(level.at("solved1").get<bool>()) << player->Name();
        EXPECT_TRUE(level.at("solved2").get<bool>()) << player->Name();
    }

    // The open door brings the second cutscene on top of the level for both.
    BothUntil({host.get(), guest.get()}, "cutscene",
              [](const Json& c) { return c.is_object() && c.at("scene") == "Cutscene2" && c.at("visible").get<bool>(); },
              NetworkStep);
    for (PlayerClient* player : {host.get(), guest.get()}) {
        EXPECT_EQ(player->Query("level1").at("playedCutscene"), "Cutscene2") << player->Name();
        EXPECT_FALSE(player->Shown(Paths::CellDoorway)) << player->Name() << ": the door opened under the cutscene";
    }
    // The host is back first: the cell stays covered and its door shut while
    // the guest (whose clock stands still) is still watching.
    ASSERT_NO_FATAL_FAILURE(WatchCutscene(*host, "Cutscene2"));
    host->AdvanceUntil("cutscene", [](const Json& c) { return c.is_null(); });
    host->Advance(2.0, AnimationStep);
    EXPECT_FALSE(host->Query("level1").value("visible", false)) << "Level1 was revealed before the partner was back";
    EXPECT_FALSE(host->Shown(Paths::CellDoorway)) << "the door opened before the partner was back";
    ASSERT_NO_FATAL_FAILURE(WatchCutscene(*guest, "Cutscene2", true));

    // Both are back in the cell, the cutscene gone, the door standing open.
    BothUntil({host.get(), guest.get()}, "level1",
              [](const Json& l) { return InLevel(l) && l.at("playedCutscene") == ""; }, NetworkStep);
    for (PlayerClient* player : {host.get(), guest.get()}) {
        const Json scene = player->Query("scene");
        EXPECT_EQ(scene.at("loaded"), Json::array({"Level1"})) << player->Name();
        EXPECT_TRUE(player->Query("cutscene").is_null()) << player->Name();
        player->AdvanceUntilShown(Paths::CellDoorway);
        EXPECT_EQ(player->Query("level1").at("playedCutscenes"), Json::array({"Cutscene2"})) << player->Name();
        // The second cutscene is a save point of this device alone.
        EXPECT_EQ(player->Preferences().value("ReachedSavePoint", ""), "Cutscene2") << player->Name();
    }
    for (const auto& entry : host->Query("game").at("players"))
        EXPECT_EQ(entry.at("level"), "Level1");
}

} // namespace
} // namespace Brindlecove::E2E
