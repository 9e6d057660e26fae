// SPDX-License-Identifier: MIT
// Two players with nothing but a gamepad each: from the welcome screen
// through the menus, the lobby (the code typed on the pad's keys), the
// character screen, the opening cutscene, and the whole cell, on the real
// client and server programs. Every move is a virtual gamepad event: the
// left stick steers the pad's pointer, A presses, the d-pad moves a badge.
// The cell's solution comes from content/level1/puzzles.json.
#include "tests/e2e/process.hpp"
#include "tests/game/level1/headline/level1_solution.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

using namespace std::chrono_literals;

// One player's pad on a client under a manual clock.
class Pad {
public:
    // The pad keeps only a reference, so the client must outlive it.
    explicit Pad(DriverClient& client) : _client(client) {}

    // Asks for game time in steps of 0.02 s: Advance(0.1) is five steps. The helpers below wait by
    // calling this rather than by sleeping, since the client's clock is manual.
    void Advance(double seconds) { _client.Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", 0.02}}); }
    // One request with the phase "press", unlike Hold, which sends "down" and "up" apart.
    // "dpad/right" becomes "<Gamepad>/dpad/right".
    void Press(const std::string& control) { _client.Request({{"cmd", "key"}, {"key", "<Gamepad>/" + control}, {"phase", "press"}}); }
    // The pointer steered onto the object by the stick, then A tapped.
    void Click(const std::string& path)
    {
        // A failed ASSERT returns from Click alone: A is not pressed on whatever lies under the
        // pointer, but the caller runs on.
        ASSERT_TRUE(SteerTo(path)) << "the pad's pointer never reached " << path;
        Press("buttonSouth");
        // Two steps, so the client has run past the press before the next steering begins.
        Advance(0.04);
    }
    // A closed loop: each turn asks where the pointer and the target are, holds the stick towards
    // the target and lets a little time pass. Both ways out centre the stick.
    bool SteerTo(const std::string& path)
    {
        // The driver's "over" is compared with the last part of the path: "Canvas/mainMenu/Play"
        // gives "Play". A path without a slash, such as "Arrow", is used whole, because npos + 1
        // wraps round to 0.
        const std::string leaf = path.substr(path.rfind('/') + 1);
        for (int i = 0; i < 800; ++i) {
            const Json pad = _client.Query("gamepad", {{"path", path}});
            if (pad.at("over") == leaf) {
                // A stick still held would carry the pointer off the object during the caller's
                // next Advance.
                Stick("", "");
                return true;
            }
            // Waiting for a target uses up the same 800 turns, so an object that never appears
            // fails after 40 s of game time.
            if (!pad.contains("target")) {
                Advance(0.05);  // not there yet (a screen still opening)
                continue;
            }
            // A program without a window takes its pointers in world units (y up).
            const float unit = pad["screen"][1].get<float>() / 270.0f;
            // The height tells the two kinds of units apart. A height of 1080 gives a unit of 4
            // with y down; a height of 10 gives a unit of about 0.037 with y up.
            const bool yUp = pad["screen"][1].get<float>() < 100.0f;
            const float dx = pad["target"][0].get<float>() - pad["position"][0].get<float>();
            // After the flip below, a positive dy means "down" in both cases: with y up, a target
            // at 3 and a pointer at 1 give 2, turned into -2, which is "up".
            float dy = pad["target"][1].get<float>() - pad["position"][1].get<float>();
            if (yUp)
                dy = -dy;
            // Each axis has a dead zone of one unit, which keeps the stick from flicking to and
            // fro. With a unit of 4, a dx of 3 leaves it centred and a dx of 5 holds "right". Both
            // axes may be held at once, for a diagonal.
            Stick(dx > unit ? "right" : dx < -unit ? "left" : "", dy > unit ? "down" : dy < -unit ? "up" : "");
            // Short steps near the target, so the pointer does not run past it.
            const float far = std::max(std::fabs(dx), std::fabs(dy));
            // With a unit of 4, more than 60 away on the longer axis takes two clock steps,
            // anything nearer takes one.
            Advance(far > 15.0f * unit ? 0.04 : 0.02);
        }
        Stick("", "");
        // Records the failure without leaving the function; the returned false lets the caller
        // decide whether to stop.
        ADD_FAILURE() << "the pad's pointer at the end: " << _client.Query("gamepad", {{"path", path}}).dump();
        return false;
    }

private:
    // Holds the stick's horizontal and vertical directions ("" for centred).
    void Stick(const std::string& x, const std::string& y)
    {
        Hold(_x, x);
        Hold(_y, y);
    }
    void Hold(std::string& held, const std::string& want)
    {
        // Only changes are sent, so a direction stays held over many turns without new events.
        // Going from "left" to "right" sends "left" up and then "right" down, so opposite
        // directions are never held together.
        if (held == want)
            return;
        if (!held.empty())
            _client.Request({{"cmd", "key"}, {"key", "<Gamepad>/leftStick/" + held}, {"phase", "up"}});
        if (!want.empty())
            _client.Request({{"cmd", "key"}, {"key", "<Gamepad>/leftStick/" + want}, {"phase", "down"}});
        // "held" is _x or _y itself, so this keeps the record equal to what the client was last
        // sent.
        held = want;
    }

    DriverClient& _client;
    // The direction now held on each axis, empty for centred.
    std::string _x, _y;
};

// Starts a matchmaker, a game server that registers with it and two clients that know only the
// matchmaker's address. The helpers take a client together with its own pad, because waiting for
// something on a client means advancing that client's clock.
class GamepadEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        port = FreePort();
        const int httpPort = FreePort();
        const std::map<std::string, std::string> secret{{"BRINDLECOVE_REGISTRATION_SECRET", "e2e-secret"}};
        matchmaker = std::make_unique<Process>(
            BC_SERVER_PROGRAM,
            std::vector<std::string>{"--role", "matchmaker", "--port", std::to_string(port), "--metrics-port",
                                     std::to_string(httpPort)},
            secret);
        // The game server gets the same secret as the matchmaker, and reaches it through the HTTP
        // port, not the port the clients use.
        auto gameEnvironment = secret;
        gameEnvironment["BRINDLECOVE_MATCHMAKER_URL"] = "http://127.0.0.1:" + std::to_string(httpPort);
        gameServer = std::make_unique<Process>(
            BC_SERVER_PROGRAM,
            std::vector<std::string>{"--role", "game", "--port", "0", "--metrics-port", std::to_string(FreePort())},
            gameEnvironment);
        bool registered = false;
        // The servers run on real time, so this wait sleeps, for about 10 s at most. HttpGet gives
        // an empty string while nothing answers yet, which simply counts as not registered.
        for (int i = 0; i < 1000 && !registered; ++i) {
            registered = HttpGet(httpPort, "/metrics").find("brindlecove_game_servers 1") != std::string::npos;
            if (!registered)
                std::this_thread::sleep_for(10ms);
        }
        // A fatal failure here skips the test body, but TearDown still runs, with the clients not
        // yet created.
        ASSERT_TRUE(registered) << "the game server never registered with the matchmaker";

        // The process id keeps test runs that overlap out of each other's folders.
        home = std::filesystem::temp_directory_path() / ("bc_gamepad_e2e_" + std::to_string(::getpid()));
        std::filesystem::create_directories(home);
        // Each client gets a preferences file and a config folder of its own, so the two players
        // share no settings.
        const auto client = [&](const char* who) {
            return std::make_unique<DriverClient>(
                BC_CLIENT_PROGRAM,
                std::vector<std::string>{"--headless", "--test-driver", "--manual-clock", "--no-embedded-server",
                                         "-matchmakerEndpoints", "ws://127.0.0.1:" + std::to_string(port)},
                std::map<std::string, std::string>{{"BRINDLECOVE_PREFERENCES", (home / who).string() + ".json"},
                                                   {"XDG_CONFIG_HOME", (home / who).string()}});
        };
        host = client("host");
        guest = client("guest");
    }
    void TearDown() override
    {
        // Clients go before the servers they talk to, and the folder goes last, when no client is
        // left to write in it.
        host.reset();
        guest.reset();
        gameServer.reset();
        matchmaker.reset();
        std::filesystem::remove_all(home);
    }

    // Asks for the flag that also takes the object's parents into account. An answer that is not
    // an object counts as not shown instead of raising an error.
    static bool Shown(DriverClient& client, const std::string& path)
    {
        const Json found = client.Request({{"cmd", "find"}, {"path", path}});
        return found.is_object() && found.value("activeInHierarchy", false);
    }
    static void WaitShown(DriverClient& client, Pad& pad, const std::string& path)
    {
        // Up to 400 turns of 0.05 s, which is 20 s of game time.
        for (int i = 0; i < 400 && !Shown(client, path); ++i)
            pad.Advance(0.05);
        ASSERT_TRUE(Shown(client, path)) << path << " never showed";
    }
    // Past the welcome and through the co-op pages to their last.
    static void ToCoopLastPage(DriverClient& client, Pad& pad)
    {
        // Gives the first menu time to open; asked too early, the welcome would look absent and
        // its Continue would never be clicked.
        pad.Advance(0.5);
        if (Shown(client, "Canvas/demoWelcome"))
            pad.Click("Canvas/demoWelcome/Continue");
        WaitShown(client, pad, "Canvas/mainMenu");
        pad.Advance(0.5);
        pad.Click("Canvas/mainMenu/Play");
        WaitShown(client, pad, "Canvas/playCoop");
        for (int i = 0; i < 2; ++i) {
            // Lets the page settle before Next is looked for, since the pointer has to find it in
            // place.
            pad.Advance(0.4);
            pad.Click("Canvas/playCoop/Next");
        }
        pad.Advance(0.5);
    }
    static Json Level(DriverClient& client) { return client.Query("level1"); }
    static void AdvanceUntil(DriverClient& client, Pad& pad, const std::function<bool(const Json&)>& pred,
                             const char* what)
    {
        // Kept outside the loop so that the failure message shows the last state seen. Only the
        // given client is advanced, for up to 90 s of game time.
        Json level = Level(client);
        for (int i = 0; i < 900 && !pred(level); ++i) {
            pad.Advance(0.1);
            level = Level(client);
        }
        ASSERT_TRUE(pred(level)) << what << ": " << level.dump();
    }
    // Through a cutscene by the pad alone: A on the arrow when it shows.
    static void WatchCutscene(DriverClient& client, Pad& pad)
    {
        for (int i = 0; i < 900; ++i) {
            const Json cutscene = client.Query("cutscene");
            // Null means that no cutscene is running, so a call made before one has begun returns
            // at once. The caller has to wait for the start first.
            if (cutscene.is_null())
                return;
            if (cutscene.value("arrow", false))
                pad.Click("Arrow");
            pad.Advance(0.1);
        }
        ADD_FAILURE() << "the cutscene never ended";
    }

    int port = 0;
    std::filesystem::path home;
    std::unique_ptr<Process> matchmaker, gameServer;
    std::unique_ptr<DriverClient> host, guest;
};

TEST_F(GamepadEndToEnd, TwoPadsPlayFromTheWelcomeThroughTheCell)
{
    Pad hostPad(*host), guestPad(*guest);

    // The host creates a game; the guest types its code on the code pad.
    ToCoopLastPage(*host, hostPad);
    hostPad.Click("Canvas/playCoop/Steps/Step3/CreateGame");
    // Until queries and sleeps in real time and advances no game clock.
    const std::string code =
        host->Until("lobby", [](const Json& l) { return l["inLobby"].get<bool>(); })["code"].get<std::string>();
    ToCoopLastPage(*guest, guestPad);
    guestPad.Click("Canvas/playCoop/Steps/Step3/JoinGame");
    WaitShown(*guest, guestPad, "Canvas/joinGamePrompt");
    guestPad.Advance(0.4);
    // The keys are named by the code's own characters, with their case kept: 'K' clicks "KeyK".
    for (const char c : code)
        guestPad.Click("Canvas/joinGamePrompt/CodePad/Key" + std::string(1, c));
    guestPad.Click("Canvas/joinGamePrompt/Join");
    guest->Until("lobby", [](const Json& l) { return l["inLobby"].get<bool>(); });

    // Badges moved by the d-pad, then Ready and Start by the pointer.
    WaitShown(*host, hostPad, "Canvas/chooseCharacter");
    WaitShown(*guest, guestPad, "Canvas/chooseCharacter");
    hostPad.Advance(0.5);
    guestPad.Advance(0.5);
    hostPad.Press("dpad/right");
    guestPad.Press("dpad/left");
    host->Until("lobby", [](const Json& l) {
        // Counts the players who hold the badge meant for them, the host OldDog and the other
        // Ally. With the badges swapped the count stays 0.
        int chosen = 0;
        for (const auto& p : l["players"])
            chosen += (p["host"].get<bool>() ? p["character"] == "OldDog" : p["character"] == "Ally") ? 1 : 0;
        return chosen == 2;
    });
    hostPad.Click("Canvas/chooseCharacter/ReadyButton");
    guestPad.Click("Canvas/chooseCharacter/ReadyButton");
    host->Until("lobby", [](const Json& l) {
        for (const auto& p : l["players"])
            if (!p["ready"].get<bool>())
                return false;
        // Without the size check, a lobby that lists only one ready player would pass.
        return l["players"].size() == 2;
    });
    // Clicks Start again every 0.3 s until the lobby reports the start, 40 times at most. Nothing
    // is asserted here; a game that never starts fails at the waits for the cell.
    for (int i = 0; i < 40 && !host->Query("lobby")["gameStarted"].get<bool>(); ++i) {
        hostPad.Click("Canvas/chooseCharacter/StartButton");
        hostPad.Advance(0.3);
    }

    // The opening cutscene, then the cell: each client is its own detective.
    Pad* pads[] = {&guestPad, &hostPad};
    DriverClient* clients[] = {guest.get(), host.get()};  // Ally, OldDog
    for (int who = 0; who < 2; ++who) {
        // Ends as soon as either a cutscene runs or the level is loaded, so a client that has no
        // cutscene to show is not held up.
        for (int i = 0; i < 900 && clients[who]->Query("cutscene").is_null() && !Level(*clients[who]).value("loaded", false); ++i)
            pads[who]->Advance(0.1);
        WatchCutscene(*clients[who], *pads[who]);
    }
    for (int who = 0; who < 2; ++who)
        AdvanceUntil(*clients[who], *pads[who], [](const Json& j) { return j.value("visible", false); }, "the cell");

    const Json data = Level1Solution::LoadPuzzles(BC_SOURCE_DIR);
    const Json& radios = data.at("walkieTalkie");
    const Json& door = data.at("doorKnock");
    for (int who = 0; who < 2; ++who) {
        pads[who]->Click("Hud/Right");
        pads[who]->Advance(0.6);
        pads[who]->Click("Cell/Views/WindowView/WalkieTalkie/Power");
        EXPECT_TRUE(Level(*clients[who]).at("powerOn").get<bool>());
    }
    const int min = radios.at("min"), max = radios.at("max");
    for (int who = 0; who < 2; ++who) {
        // Gives a direction and a number of presses from the start to the target channel; each
        // press is one click on Up or Down.
        const auto dial = Level1Solution::ShortestDial(radios.at(who == 0 ? "start1" : "start2"),
                                                       radios.at(who == 0 ? "target1" : "target2"), min, max);
        const std::string button =
            std::string("Cell/Views/WindowView/WalkieTalkie/") + (dial.up ? "Up" : "Down");
        for (int i = 0; i < dial.presses; ++i)
            pads[who]->Click(button);
    }
    // Checked only after both have dialled; inside the loop above, the first player would wait
    // while the second radio was still untouched.
    for (int who = 0; who < 2; ++who)
        AdvanceUntil(*clients[who], *pads[who], [](const Json& j) { return j.value("radioSolved", false); }, "the radios");

    for (int who = 0; who < 2; ++who) {
        pads[who]->Click("Hud/Left");
        pads[who]->Advance(0.6);
        const auto intervals = Level1Solution::KnockIntervals(door, who == 0 ? "Ally" : "OldDog");
        // SteerTo and bare presses replace Click here, because Click would add steering time and
        // 0.04 s to every interval. The stick is centred, so the pointer rests on the door
        // throughout.
        ASSERT_TRUE(pads[who]->SteerTo("Cell/Views/DoorView/Door/Leaf"));
        pads[who]->Press("buttonSouth");
        // The first knock is already made, so n intervals give n + 1 knocks. They are in
        // milliseconds: 600 advances 0.6 s.
        for (const int interval : intervals) {
            pads[who]->Advance(interval / 1000.0);
            pads[who]->Press("buttonSouth");
        }
    }
    for (int who = 0; who < 2; ++who)
        AdvanceUntil(*clients[who], *pads[who], [](const Json& j) { return j.value("doorOpen", false); }, "the knocks");
    for (int who = 0; who < 2; ++who) {
        // Each client must report both halves solved, its partner's as well as its own.
        const Json level = Level(*clients[who]);
        EXPECT_TRUE(level.at("solved1").get<bool>());
        EXPECT_TRUE(level.at("solved2").get<bool>());
    }
}

} // namespace
} // namespace Brindlecove::E2E
