// SPDX-License-Identifier: MIT
// The final room through the real programs: the server program and two
// client programs, each with a device folder of its own, started from the
// "Level 3" save point in the lobby and played by the test driver only as two
// people would (clicks, held keys and game time; queries only observe): the
// brick board, both stages of the device with Cutscene4 between them, the
// final light, the walk out and Cutscene5 (Ally reads it faster and is on
// the main menu before OldDog reaches its last arrow), and each device's
// completion achievement. Solutions come from content/level1/puzzles.json.
#include "tests/e2e/process.hpp"
#include "tests/game/level1/headline/level1_solution.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

using namespace std::chrono_literals;
using Predicate = std::function<bool(const Json&)>;

constexpr double NetworkStep = 0.02;
constexpr double AnimationStep = 0.05;
constexpr double PatienceSeconds = 90.0;
constexpr const char* kArmNames[] = {"Triangle", "Square", "Pentagon", "Circle"};

class PlayerClient {
public:
    // `preferences`: the device's store as a device that played before left it.
    PlayerClient(std::string name, const std::filesystem::path& home, int matchmakerPort, const Json& preferences)
        : _name(std::move(name)), _home(home / _name)
    {
        std::filesystem::create_directories(_home / "config" / "brindlecove");
        std::ofstream(_home / "config" / "brindlecove" / "preferences.json") << preferences.dump();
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
    Json Action(const std::string& name, const Json& args) { return _client->Action(name, args); }
    void Click(const std::string& path) { _client->Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", path}}); }
    void Key(const std::string& key, const std::string& phase = "press")
    {
        _client->Request({{"cmd", "key"}, {"key", key}, {"phase", phase}});
    }
    void Advance(double seconds, double step = 0.01)
    {
        _client->Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", step}});
    }
    Json Find(const std::string& path) { return _client->Request({{"cmd", "find"}, {"path", path}}); }
    bool Is(const std::string& path, const char* flag)
    {
        try {
            return Find(path).at(flag).get<bool>();
        } catch (const std::exception&) {
            return false; // not built yet: the scene is still loading
        }
    }
    bool Shown(const std::string& path) { return Is(path, "activeInHierarchy"); }
    std::string Text(const std::string& path) { return _client->Request({{"cmd", "text"}, {"path", path}}).get<std::string>(); }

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
    Json Preferences() const
    {
        std::ifstream file(_home / "config" / "brindlecove" / "preferences.json");
        return file ? Json::parse(file, nullptr, false) : Json();
    }
    // The local game services' record of this device's achievements.
    std::string Achievements() const
    {
        std::ifstream file(_home / "config" / "brindlecove" / "achievements.cfg");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

private:
    std::string _name;
    std::filesystem::path _home;
    std::unique_ptr<DriverClient> _client;
};

bool InLevel(const Json& level) { return level.value("active", false) && level.value("visible", false); }

int TimesPlayed(const Json& level, const std::string& cutscene)
{
    int times = 0;
    for (const Json& played : level.at("playedCutscenes")) times += played == cutscene ? 1 : 0;
    return times;
}

class FinalRoomEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = std::filesystem::temp_directory_path() / ("bc_final_room_" + std::to_string(::getpid()));
        std::filesystem::remove_all(home);
        port = FreePortPair();
        // The server's log goes to this run's folder too.
        std::map<std::string, std::string> environment{{"BRINDLECOVE_LOG_LEVEL", "warn"},
                                                       {"XDG_STATE_HOME", (home / "server").string()}};
        if (Development()) environment["BRINDLECOVE_ALLOW_ANY_ROOM_ID"] = "1";
        server = StartServerWithBothRoles(BC_SERVER_PROGRAM, port, environment);
        ASSERT_TRUE(Listens(port)) << "the server program never listened";
        host = std::make_unique<PlayerClient>("Robin", home, port, HostPreferences());
        guest = std::make_unique<PlayerClient>("Sam", home, port, Json::object());
        puzzles = Level1Solution::LoadPuzzles(BC_SOURCE_DIR);
    }
    void TearDown() override
    {
        host.reset();
        guest.reset();
        server.reset();
        std::filesystem::remove_all(home);
    }

    // The server's development setting, which lets its development messages through.
    [[nodiscard]] virtual bool Development() const { return false; }
    // The host's device reached the third save point in an earlier game.
    [[nodiscard]] virtual Json HostPreferences() const { return Json{{"ReachedSavePoint", "Cutscene3"}}; }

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

    // The host creates and reads the code off the screen, the guest types it;
    // each picks a side, the host chooses "Level <level>" (the lobby's name
    // for it: startingLevel), both are ready, the host starts.
    void MeetAndStart(int level, const std::string& startingLevel)
    {
        ToCoopLastPage(*host);
        host->Click("Canvas/playCoop/Steps/Step3/CreateGame");
        host->AdvanceUntilShown("Canvas/createGame");
        std::string code;
        for (double waited = 0; code.size() != 6 && waited < PatienceSeconds; waited += NetworkStep) {
            host->Advance(NetworkStep, NetworkStep);
            code = host->Text("Canvas/createGame/Code/Text");
        }
        ASSERT_EQ(code.size(), 6u) << "the host's screen never showed a code";
        ToCoopLastPage(*guest);
        guest->Click("Canvas/playCoop/Steps/Step3/JoinGame");
        guest->AdvanceUntilShown("Canvas/joinGamePrompt");
        for (char c : code) guest->Key(std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c)))));
        guest->Click("Canvas/joinGamePrompt/Join");
        guest->AdvanceUntil("lobby", [](const Json& l) { return l.value("inLobby", false); }, NetworkStep);

        for (PlayerClient* player : {host.get(), guest.get()}) player->AdvanceUntilShown("Canvas/chooseCharacter");
        host->Key("rightArrow");
        guest->Key("leftArrow");
        const Json lobby = host->AdvanceUntil("lobby", [](const Json& l) {
            int chosen = 0;
            for (const auto& p : l.at("players"))
                chosen += p.at("character").is_string() && !p.at("character").get<std::string>().empty() ? 1 : 0;
            return l.at("players").size() == 2 && chosen == 2;
        }, NetworkStep);
        for (const auto& p : lobby.at("players"))
            if (p.at("host").get<bool>()) ally = p.at("character") == "Ally" ? host.get() : guest.get();
        oldDog = ally == host.get() ? guest.get() : host.get();
        for (PlayerClient* player : {host.get(), guest.get()}) player->Click("Canvas/chooseCharacter/ReadyButton");
        host->AdvanceUntil("lobby", [](const Json& l) {
            int ready = 0;
            for (const auto& p : l.at("players")) ready += p.at("ready").get<bool>() ? 1 : 0;
            return ready == 2;
        }, NetworkStep);
        host->AdvanceUntilShown("Canvas/chooseCharacter/StartButton");
        host->Click("Canvas/chooseCharacter/StartButton/ChooseLevel");
        const std::string button = "Canvas/chooseCharacter/ChooseLevelModal/Level" + std::to_string(level) + "Button";
        host->AdvanceUntilShown(button);
        host->Click(button);
        host->AdvanceUntil("lobby", [&](const Json& l) { return l.value("startingLevel", "") == startingLevel; },
                           NetworkStep);
        host->Click("Canvas/chooseCharacter/StartButton");
    }

    static Json BothUntil(std::initializer_list<PlayerClient*> players, const std::string& query, const Predicate& pred,
                          double step = NetworkStep)
    {
        Json last;
        bool all = false;
        for (double waited = 0; !all; waited += step) {
            if (waited > PatienceSeconds) throw std::runtime_error(query + " never matched for both; last " + last.dump());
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

    // Watches it through as a player in a hurry: skips a panel once a skip
    // counts, takes the arrow on whenever it shows, until the scene is gone.
    static void WatchCutscene(PlayerClient& player, const std::string& scene)
    {
        for (double waited = 0; waited < PatienceSeconds; waited += AnimationStep) {
            const Json c = player.Query("cutscene");
            if (!c.is_object() || c.at("scene") != scene) return;
            if (c.at("arrow").get<bool>())
                player.Click("Arrow");
            else if (c.at("animating").get<bool>() && c.at("canSkip").get<bool>())
                player.Click("ClickArea");
            player.Advance(AnimationStep, AnimationStep);
        }
        ADD_FAILURE() << player.Name() << ": " << scene << " never ended";
    }
    void WatchBoth(const std::string& scene)
    {
        BothUntil({ally, oldDog}, "cutscene",
                  [&](const Json& c) { return c.is_object() && c.at("scene") == scene && c.at("visible").get<bool>(); });
        WatchCutscene(*ally, scene);
        WatchCutscene(*oldDog, scene);
    }
    // Until the main menu shows, with only this client's clock running.
    static void AdvanceToMainMenu(PlayerClient& player)
    {
        for (double waited = 0; !player.Shown("Canvas/mainMenu"); waited += AnimationStep) {
            if (waited > PatienceSeconds)
                throw std::runtime_error(player.Name() + " never reached the main menu: " + player.Query("scene").dump() +
                                         " " + player.Query("cutscene").dump() + " " + player.Query("modals").dump());
            player.Advance(AnimationStep, AnimationStep);
        }
    }

    PlayerClient& Owner(int arm)
    {
        return puzzles.at("finalDevice").at("armRooms").at(kArmNames[arm]) == "Ally" ? *ally : *oldDog;
    }
    // The keys of an arm's joystick: the owner's first stick Z/X, the second N/M.
    std::array<std::string, 2> Keys(int arm)
    {
        int k = 0;
        for (int i = 0; i < arm; ++i) k += &Owner(i) == &Owner(arm) ? 1 : 0;
        return k == 0 ? std::array<std::string, 2>{"Z", "X"} : std::array<std::string, 2>{"N", "M"};
    }
    static double RoomAngle(PlayerClient& player, int arm)
    {
        return player.Query("level1").at("finalDeviceRoomArms").at(arm).get<double>();
    }
    // Holds the stick's key towards the target until the arm is there, or
    // stands still against a neighbour; lets go. The arms turn on the
    // server's own clock, so this watches real time.
    void TurnArm(int arm, double target)
    {
        PlayerClient& player = Owner(arm);
        const auto keys = Keys(arm);
        double at = RoomAngle(player, arm);
        if (std::fabs(at - target) <= 2.5) return;
        const bool up = target > at;
        const std::string& key = up ? keys[0] : keys[1];
        player.Key(key, "down");
        auto moved = std::chrono::steady_clock::now();
        double last = at;
        while (std::chrono::steady_clock::now() - moved < 600ms) {
            player.Advance(0.02, 0.02);
            at = RoomAngle(player, arm);
            if (up ? at >= target - 1.5 : at <= target + 1.5) break;
            if (std::fabs(at - last) > 0.01) moved = std::chrono::steady_clock::now();
            last = at;
        }
        player.Key(key, "up");
        player.Advance(0.1, 0.02);
    }
    // Both players bring their arms onto a stage, taking turns as they would
    // when an arm is in the way; true once every arm lies within the tolerance.
    bool Steer(const Json& stage)
    {
        const double tolerance = puzzles.at("finalDevice").at("tolerance").get<double>();
        for (int round = 0; round < 8; ++round) {
            bool all = true;
            for (int arm = 0; arm < 4; ++arm) {
                const double target = stage.at(arm).get<double>();
                TurnArm(arm, target);
                all = all && std::fabs(RoomAngle(Owner(arm), arm) - target) < tolerance - 1.0;
            }
            if (all) return true;
        }
        return false;
    }
    // Both hold their submit buttons (Space) until this client has played the stage.
    void SubmitTogether(int stage)
    {
        for (PlayerClient* player : {ally, oldDog}) player->Key("Space", "down");
        BothUntil({ally, oldDog}, "level1", [&](const Json& l) { return l.at("finalDeviceStages").at(stage).get<bool>(); });
        for (PlayerClient* player : {ally, oldDog}) player->Key("Space", "up");
    }
    // Each turns to the wall that is not the device (the arrows wrap round two walls).
    void TurnBoth(const std::string& allyView, const std::string& oldDogView)
    {
        for (auto [player, view] : {std::pair{ally, allyView}, std::pair{oldDog, oldDogView}}) {
            if (player->Shown("FinalRoom/Views/" + view)) continue;
            player->Click("Hud/Right");
            player->AdvanceUntilShown("FinalRoom/Views/" + view);
            player->Advance(0.6, AnimationStep);
        }
    }

    std::filesystem::path home;
    int port = 0;
    Json puzzles;
    std::unique_ptr<Process> server;
    std::unique_ptr<PlayerClient> host, guest;
    PlayerClient* ally = nullptr;
    PlayerClient* oldDog = nullptr;
};

TEST_F(FinalRoomEndToEnd, FromLevel3ThroughTheDeviceAndTheFinalLightToTheOutro)
{
    ASSERT_NO_FATAL_FAILURE(MeetAndStart(3, "Cutscene3"));
    ASSERT_NE(ally, nullptr);

    // The game opens on Cutscene3 as its own scene, then the final room.
    WatchBoth("Cutscene3");
    BothUntil({ally, oldDog}, "level1", [](const Json& l) { return InLevel(l) && l.at("playedCutscene") == ""; });
    for (PlayerClient* player : {ally, oldDog}) {
        player->AdvanceUntilShown("FinalRoom/Views/FinalDevice");
        EXPECT_FALSE(player->Query("level1").at("uvSolved").get<bool>()) << player->Name();
    }

    // The brick board: OldDog pushes the recorded solution on his wall.
    TurnBoth("FinalDevice", "DoorsWall");
    for (const Json& id : puzzles.at("slider").at("solution")) {
        const Json before = oldDog->Query("level1").at("sliderBricks");
        oldDog->Click("FinalRoom/Views/DoorsWall/Sliders/Bricks/Brick" + std::to_string(id.get<int>()));
        oldDog->AdvanceUntil("level1", [&](const Json& l) { return l.at("sliderBricks") != before; }, NetworkStep);
        oldDog->Advance(0.3, AnimationStep);
    }
    oldDog->AdvanceUntil("level1", [](const Json& l) { return l.value("sliderRoomSolved", false); }, NetworkStep);
    oldDog->Click("Hud/Right");
    oldDog->AdvanceUntilShown("FinalRoom/Views/FinalDevice");

    // The device's first stage, by joysticks, then both submit.
    const Json& device = puzzles.at("finalDevice");
    ASSERT_TRUE(Steer(device.at("stage1"))) << ally->Query("level1").dump();
    SubmitTogether(0);
    WatchBoth("Cutscene4");
    BothUntil({ally, oldDog}, "level1", [](const Json& l) { return InLevel(l) && l.at("playedCutscene") == ""; });
    for (PlayerClient* player : {ally, oldDog}) {
        const Json level = player->Query("level1");
        EXPECT_TRUE(level.at("finalDeviceDoorClosed").get<bool>()) << player->Name();
        EXPECT_EQ(level.at("finalDeviceCutsceneRequests"), 1) << player->Name();
        EXPECT_EQ(player->Preferences().value("ReachedSavePoint", ""), "Cutscene4") << player->Name();
    }

    // Back to the device (the room showed its next view) for the second stage.
    for (PlayerClient* player : {ally, oldDog}) {
        for (int i = 0; i < 5 && !player->Shown("FinalRoom/Views/FinalDevice"); ++i) {
            player->Click("Hud/Right");
            player->Advance(1.0, AnimationStep);
        }
        ASSERT_TRUE(player->Shown("FinalRoom/Views/FinalDevice"))
            << player->Name() << " " << player->Find("Hud/Right").dump() << " " << player->Query("level1").dump();
    }
    ASSERT_TRUE(Steer(device.at("stage2"))) << ally->Query("level1").dump();
    SubmitTogether(1);
    for (PlayerClient* player : {ally, oldDog})
        player->AdvanceUntilShown("FinalRoom/Views/FinalDevice/Chest/Open");

    // The final light: both hold their UV buttons (V) until the room solves it.
    for (PlayerClient* player : {ally, oldDog}) player->Key("V", "down");
    BothUntil({ally, oldDog}, "level1", [](const Json& l) { return l.value("finalLightSolved", false); });
    for (PlayerClient* player : {ally, oldDog}) player->Key("V", "up");
    EXPECT_TRUE(ally->Is("FinalRoom/Views/EscapeWall/FinalLight/Lit", "activeSelf"));

    // Out through the exit, each on their own wall, into the outro and back to the menu.
    TurnBoth("EscapeWall", "DoorsWall");
    ally->Click("FinalRoom/Views/EscapeWall/Exit");
    oldDog->Click("FinalRoom/Views/DoorsWall/Exit");
    // Ally is the quicker reader: she takes the last arrow and is on the
    // main menu, out of the room, while OldDog is still on the first panels.
    // His outro plays on to its end and his arrow takes him there too.
    BothUntil({ally, oldDog}, "cutscene",
              [](const Json& c) { return c.is_object() && c.at("scene") == "Cutscene5" && c.at("visible").get<bool>(); });
    WatchCutscene(*ally, "Cutscene5");
    AdvanceToMainMenu(*ally);
    ally->AdvanceUntil("game", [](const Json& g) { return !g.value("inRoom", true); }, NetworkStep);
    WatchCutscene(*oldDog, "Cutscene5");
    AdvanceToMainMenu(*oldDog);
    EXPECT_TRUE(oldDog->Query("modals").value("alerts", Json::array()).empty()) << oldDog->Query("modals").dump();
    for (PlayerClient* player : {ally, oldDog}) {
        EXPECT_EQ(player->Preferences().value("ReachedSavePoint", ""), "Cutscene5") << player->Name();
    }
    EXPECT_NE(ally->Achievements().find("COMPLETE_ALLY=100"), std::string::npos) << ally->Achievements();
    EXPECT_EQ(ally->Achievements().find("COMPLETE_OLD_DOG"), std::string::npos) << ally->Achievements();
    EXPECT_NE(oldDog->Achievements().find("COMPLETE_OLD_DOG=100"), std::string::npos) << oldDog->Achievements();
    EXPECT_EQ(oldDog->Achievements().find("COMPLETE_ALLY"), std::string::npos) << oldDog->Achievements();
    EXPECT_TRUE(ally->Preferences().contains("Ally"));
    EXPECT_TRUE(oldDog->Preferences().contains("OldDog"));
}

// The main room's end with the development setting on: a new game from
// "Level 1" (the intro, then the cell), on to the main room as the "Level 2"
// save point goes, and the three locks solved by the development message.
// Then the door: Cutscene3 once on each screen, and the walk into the final room.
class FinalDoorEndToEnd : public FinalRoomEndToEnd {
protected:
    [[nodiscard]] bool Development() const override { return true; }
    [[nodiscard]] Json HostPreferences() const override { return Json::object(); }
};

TEST_F(FinalDoorEndToEnd, FromTheCellTheDevelopmentMessageOpensTheFinalDoorWithOneCutscene3)
{
    ASSERT_NO_FATAL_FAILURE(MeetAndStart(1, "Cutscene1Intro"));
    ASSERT_NE(ally, nullptr);
    WatchBoth("Cutscene1Intro");
    BothUntil({ally, oldDog}, "level1", [](const Json& l) { return InLevel(l); });
    for (PlayerClient* player : {ally, oldDog})
        EXPECT_TRUE(player->Shown("Cell")) << player->Name() << ": a new game starts in the cell";

    // The cell's two puzzles are not this run's: the test clients move on as
    // the "Level 2" save point does, Cutscene2 as its own scene.
    for (PlayerClient* player : {ally, oldDog}) player->Action("moveToLevel", {{"level", "Cutscene2"}});
    WatchBoth("Cutscene2");
    BothUntil({ally, oldDog}, "level1", [](const Json& l) { return InLevel(l) && l.at("playedCutscene") == ""; });
    for (PlayerClient* player : {ally, oldDog}) {
        ASSERT_TRUE(player->Shown("MainRoom")) << player->Name();
        const Json level = player->Query("level1");
        EXPECT_EQ(level.at("finalDoorLocks"), Json::array({false, false, false})) << player->Name();
        EXPECT_EQ(TimesPlayed(level, "Cutscene3"), 0) << player->Name();
    }

    // One message from one player opens every lock on both screens, and the door asks for Cutscene3.
    EXPECT_TRUE(ally->Action("forceSolve", {{"puzzle", "finalDoorLocks"}}).get<bool>());
    BothUntil({ally, oldDog}, "level1", [](const Json& l) { return l.at("finalDoorLocks") == Json::array({true, true, true}); });
    WatchBoth("Cutscene3");
    BothUntil({ally, oldDog}, "level1", [](const Json& l) {
        return InLevel(l) && l.at("playedCutscene") == "" && l.value("canEnterFinalRoom", false);
    });
    // A while later still once: the three flags and both players' returns ask for nothing more.
    for (PlayerClient* player : {ally, oldDog}) player->Advance(3.0, AnimationStep);
    for (PlayerClient* player : {ally, oldDog}) {
        const Json level = player->Query("level1");
        EXPECT_EQ(TimesPlayed(level, "Cutscene3"), 1) << player->Name() << " " << level.at("playedCutscenes").dump();
        EXPECT_EQ(player->Query("cutscene"), Json()) << player->Name();
        EXPECT_TRUE(level.at("finalDoorOpen").get<bool>()) << player->Name();
    }

    // Through the open door, each on their own screen, into the final room.
    for (PlayerClient* player : {ally, oldDog}) {
        player->Click("MainRoom/Views/EscapeWall/FinalDoor/Open");
        player->AdvanceUntilShown("FinalRoom/Views/FinalDevice");
        EXPECT_FALSE(player->Shown("MainRoom")) << player->Name();
        EXPECT_EQ(TimesPlayed(player->Query("level1"), "Cutscene3"), 1) << player->Name();
    }
}

} // namespace
} // namespace Brindlecove::E2E
