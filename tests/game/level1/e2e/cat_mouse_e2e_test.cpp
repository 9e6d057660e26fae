// SPDX-License-Identifier: MIT
// The computer's game end to end: the server program and two client programs
// started at "Level 2" (Cutscene2, then the main room) play every regular
// level by keys on the computer, each detective placing their own arrows,
// until the victory opens the cat-and-mouse lock on the final door. Then one
// of them types the secret code, clears the bonus level on their own screen
// and earns MICE_HUNT, while the other's board and level stay as they were.
// Solutions and the code come from the level files and puzzles.json.
#include "tests/e2e/process.hpp"
#include "tests/game/level1/headline/level1_solution.hpp"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// One level file as the test reads it: the tiles (row by row, gaps left
// out, as the game numbers them), who owns each arrow slot and which key
// moves it, and the recorded solution.
struct Board {
    struct Cell {
        int col = 0, row = 0;
        bool operator==(const Cell&) const = default;
    };
    std::vector<Cell> tiles;
    std::map<int, std::pair<std::string, std::string>> arrows; // slot -> owner, symbol
    std::vector<std::pair<int, Cell>> solution;                // slot, cell

    static Board Load(const fs::path& file)
    {
        std::ifstream in(file);
        const Json j = Json::parse(in);
        Board b;
        const auto& rows = j.at("board");
        for (std::size_t r = 0; r < rows.size(); ++r) {
            const std::string line = rows[r].get<std::string>();
            for (std::size_t c = 0; c < line.size(); ++c)
                if (line[c] != ' ') b.tiles.push_back({static_cast<int>(c), static_cast<int>(r)});
        }
        for (const auto& a : j.at("arrows")) b.arrows[a.at("slot").get<int>()] = {a.at("owner"), a.at("symbol")};
        for (const auto& s : j.at("solution").at("arrows"))
            b.solution.push_back({s.at("slot").get<int>(), {s.at("col").get<int>(), s.at("row").get<int>()}});
        return b;
    }
    [[nodiscard]] int TileAt(Cell c) const
    {
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i] == c) return static_cast<int>(i);
        return -1;
    }
    // The keys that walk a cursor from one tile to another, the short way
    // over the board (cursors pass walls, not gaps).
    [[nodiscard]] std::vector<std::string> Walk(int from, int to) const
    {
        static const std::pair<const char*, Cell> kSteps[] = {
            {"UpArrow", {0, -1}}, {"DownArrow", {0, 1}}, {"LeftArrow", {-1, 0}}, {"RightArrow", {1, 0}}};
        std::vector<int> previous(tiles.size(), -2);
        std::vector<std::string> key(tiles.size());
        std::deque<int> queue{from};
        previous[static_cast<std::size_t>(from)] = -1;
        while (!queue.empty()) {
            const int at = queue.front();
            queue.pop_front();
            for (const auto& [name, d] : kSteps) {
                const int next = TileAt({tiles[static_cast<std::size_t>(at)].col + d.col, tiles[static_cast<std::size_t>(at)].row + d.row});
                if (next < 0 || previous[static_cast<std::size_t>(next)] != -2) continue;
                previous[static_cast<std::size_t>(next)] = at;
                key[static_cast<std::size_t>(next)] = name;
                queue.push_back(next);
            }
        }
        std::vector<std::string> keys;
        for (int t = to; t != from && t >= 0; t = previous[static_cast<std::size_t>(t)]) keys.insert(keys.begin(), key[static_cast<std::size_t>(t)]);
        return keys;
    }
};

class CatMouseEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("bc-catmouse-e2e-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        port = FreePort();
        server = StartDevelopmentGameServer(BC_SERVER_PROGRAM, port);
        ASSERT_TRUE(Listens(port));
    }
    void TearDown() override
    {
        ally.reset();
        oldDog.reset();
        server.reset();
        fs::remove_all(folder);
    }

    // A device of its own: settings, achievements and logs in the test's folder.
    // The room's creator is Ally (the shortcut names the creator's detective;
    // the one who joins takes the other), so Ally's client starts first.
    std::unique_ptr<DriverClient> Client(const std::string& who)
    {
        const std::string endpoint = "ws://127.0.0.1:" + std::to_string(port);
        return std::make_unique<DriverClient>(
            BC_CLIENT_PROGRAM,
            std::vector<std::string>{"--headless", "--test-driver", "--no-embedded-server", "--manual-clock", "-autostart",
                                     "-autostartEndpoint", endpoint, "-autostartRoomId", "CATS01", "-autostartDetective", "Ally"},
            std::map<std::string, std::string>{{"XDG_CONFIG_HOME", (folder / who / "config").string()},
                                               {"XDG_STATE_HOME", (folder / who / "state").string()}});
    }
    static void Advance(DriverClient& client, double seconds)
    {
        client.Request({{"cmd", "advance"}, {"seconds", seconds}, {"step", 0.02}});
    }
    static void Click(DriverClient& client, const std::string& path)
    {
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", path}});
    }
    static void Key(DriverClient& client, const std::string& key)
    {
        client.Request({{"cmd", "key"}, {"key", key}, {"phase", "press"}});
        Advance(client, 0.04);
    }
    static Json Level(DriverClient& client) { return client.Query("level1"); }
    static bool Shown(DriverClient& client, const std::string& path)
    {
        return client.Request({{"cmd", "find"}, {"path", path}}).at("activeInHierarchy").get<bool>();
    }
    // Game time on this client (0.1 s a step, `seconds` at most) until its level shows pred.
    static Json AdvanceUntil(DriverClient& client, const std::function<bool(const Json&)>& pred, double seconds = 30)
    {
        Json level = Level(client);
        for (double t = 0; t < seconds && !pred(level); t += 0.1) {
            Advance(client, 0.1);
            level = Level(client);
        }
        EXPECT_TRUE(pred(level)) << level.dump();
        return level;
    }
    // Both clocks run, a step each in turn: each client simulates the mice itself.
    void BothUntil(const std::function<bool(const Json&)>& pred, double seconds = 60)
    {
        for (double t = 0; t < seconds; t += 0.1) {
            bool all = true;
            for (auto* client : {ally.get(), oldDog.get()})
                if (!pred(Level(*client))) {
                    all = false;
                    Advance(*client, 0.1);
                }
            if (all) return;
        }
        ADD_FAILURE() << "never held for both: " << Level(*ally).dump() << " / " << Level(*oldDog).dump();
    }
    static void PastTheWelcome(DriverClient& client)
    {
        client.Until("modals", [](const Json&) { return true; });
        for (int i = 0; i < 10 && !Shown(client, "Canvas/mainMenu"); ++i) {
            if (Shown(client, "Canvas/demoWelcome")) Click(client, "Canvas/demoWelcome/Continue");
            Advance(client, 1.0);
        }
    }
    // The cutscene to its end, taking the arrow on when it shows.
    static void WatchCutscene(DriverClient& client)
    {
        for (int i = 0; i < 900; ++i) {
            const Json cutscene = client.Query("cutscene");
            if (cutscene.is_null()) return;
            if (cutscene.value("arrow", false)) Click(client, "Arrow");
            Advance(client, 0.1);
        }
        ADD_FAILURE() << "the cutscene never ended";
    }
    // From the main room's first wall to the window wall, then into the computer's close-up.
    static void ToTheComputer(DriverClient& client)
    {
        for (int i = 0; i < 6 && !Shown(client, "MainRoom/Views/CrossWindow"); ++i) {
            Click(client, "Hud/Left");
            Advance(client, 0.6);
        }
        ASSERT_TRUE(Shown(client, "MainRoom/Views/CrossWindow"));
        Click(client, "MainRoom/Views/CrossWindow/Computer");
        Advance(client, 0.5);
        ASSERT_TRUE(Shown(client, "MainRoom/Views/CrossWindow/CatMouseZoom"));
    }
    DriverClient& Of(const std::string& detective) { return detective == "Ally" ? *ally : *oldDog; }
    static int CursorOf(const Json& level, const std::string& detective)
    {
        return level.at("catMouseCursors").at(detective == "Ally" ? 0 : 1).get<int>();
    }
    // The arrow of `slot` onto `cell` by its owner's keys: the cursor walks
    // there, each step waiting for the room to move it, then the arrow's key.
    void Place(const Board& board, int slot, Board::Cell cell)
    {
        const auto& [owner, symbol] = board.arrows.at(slot);
        DriverClient& client = Of(owner);
        const int target = board.TileAt(cell);
        ASSERT_GE(target, 0);
        for (const std::string& key : board.Walk(CursorOf(Level(client), owner), target)) {
            const int was = CursorOf(Level(client), owner);
            Key(client, key);
            AdvanceUntil(client, [&](const Json& l) { return CursorOf(l, owner) != was; }, 5);
        }
        ASSERT_EQ(CursorOf(Level(client), owner), target);
        Key(client, symbol);
        AdvanceUntil(client, [&](const Json& l) { return l.at("catMouseArrows").at(std::to_string(slot)) == target; }, 5);
    }
    static std::string ReadAll(const fs::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder;
    int port = 0;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> ally, oldDog;
};

TEST_F(CatMouseEndToEnd, BothPlayEveryLevelToTheLockThenOneClearsTheBonusLevelAlone)
{
    const fs::path levels = fs::path(BC_SOURCE_DIR) / "content/level1/cat_mouse";
    const Json data = Level1Solution::LoadPuzzles(BC_SOURCE_DIR);
    const int regular = data.at("catMouse").at("levelCount").get<int>();

    ally = Client("Ally");
    PastTheWelcome(*ally);
    ally->Until("game", [](const Json& g) { return g["inRoom"].get<bool>(); });
    oldDog = Client("OldDog");
    PastTheWelcome(*oldDog);
    for (auto* client : {ally.get(), oldDog.get()})
        client->Until("game", [](const Json& g) { return g["inRoom"].get<bool>() && g["players"].size() == 2; });
    // "Level 2": the second cutscene as its own scene, then the level in the main room.
    for (auto* client : {ally.get(), oldDog.get()}) client->Action("moveToLevel", {{"level", "Cutscene2"}});
    for (auto* client : {ally.get(), oldDog.get()}) WatchCutscene(*client);
    BothUntil([](const Json& l) { return l.value("active", false) && l.value("visible", false); });
    for (auto* client : {ally.get(), oldDog.get()}) {
        EXPECT_EQ(Level(*client).at("finalDoorLocks"), Json::array({false, false, false}));
        ToTheComputer(*client);
    }

    // Each screen's start screen, loading and menu, by keys.
    for (auto* client : {ally.get(), oldDog.get()}) {
        EXPECT_EQ(Level(*client).at("catMouseScreen"), "start");
        Key(*client, "S");
        AdvanceUntil(*client, [](const Json& l) { return l.at("catMouseScreen") == "menu"; }, 5);
        Key(*client, "S");
        AdvanceUntil(*client, [](const Json& l) { return l.at("catMouseScreen") == "playing"; }, 5);
    }

    for (int i = 0; i < regular; ++i) {
        SCOPED_TRACE("level " + std::to_string(i));
        const Board board = Board::Load(levels / ("level_" + std::to_string(i) + ".json"));
        for (const auto& [slot, cell] : board.solution) Place(board, slot, cell);
        Key(*ally, "S");
        BothUntil([&](const Json& l) { return l.at("catMouseRoomLevel") == i + 1; });
        if (i + 1 < regular) {
            BothUntil([&](const Json& l) { return l.at("catMouseLevel") == i + 1 && l.at("catMouseScreen") == "playing"; });
        }
    }
    // The victory on both screens, then the room marks the game solved and the third lock opens.
    BothUntil([](const Json& l) { return l.at("catMouseScreen") == "victory" && l.at("catMouseSolved") == true; });
    for (auto* client : {ally.get(), oldDog.get()}) {
        AdvanceUntil(*client, [](const Json& l) { return l.at("finalDoorLocks") == Json::array({false, false, true}); }, 5);
        // The door's wall is out of sight: the light is lit on it all the same.
        const Json light = client->Request({{"cmd", "find"}, {"path", "MainRoom/Views/EscapeWall/DoorLights/Light1/Lit"}});
        EXPECT_TRUE(light.at("activeSelf").get<bool>()) << "the first door light counts the open lock";
        const Json second = client->Request({{"cmd", "find"}, {"path", "MainRoom/Views/EscapeWall/DoorLights/Light2/Lit"}});
        EXPECT_FALSE(second.at("activeSelf").get<bool>()) << "one lock open, one light";
    }

    // OldDog is told the code from Ally's note and types it on his own computer.
    const Json partnerBefore = Level(*ally);
    for (const auto& key : data.at("catMouse").at("secretCode")) {
        const std::string name = key.get<std::string>();
        Key(*oldDog, name == "Up" || name == "Down" || name == "Left" || name == "Right" ? name + "Arrow" : name);
    }
    Json bonus = AdvanceUntil(*oldDog, [](const Json& l) { return l.at("catMouseBonus") == true && l.at("catMouseScreen") == "playing"; }, 5);
    EXPECT_EQ(bonus.at("catMouseLevel"), regular);
    const Board bonusBoard = Board::Load(levels / "bonus.json");
    // On one screen every arrow is the local detective's.
    Board solo = bonusBoard;
    for (auto& [slot, arrow] : solo.arrows) arrow.first = "OldDog";
    for (const auto& [slot, cell] : solo.solution) Place(solo, slot, cell);
    Key(*oldDog, "S");
    bonus = AdvanceUntil(*oldDog, [](const Json& l) { return l.at("catMouseBonusCleared") == true; }, 60);
    const fs::path achievements = folder / "OldDog" / "config" / "brindlecove" / "achievements.cfg";
    // The device's achievements file holds its progress as "MICE_HUNT=100".
    for (int i = 0; i < 20 && ReadAll(achievements).find("MICE_HUNT=100") == std::string::npos; ++i) Advance(*oldDog, 0.1);
    EXPECT_NE(ReadAll(achievements).find("MICE_HUNT=100"), std::string::npos) << ReadAll(achievements);
    EXPECT_EQ(bonus.at("catMouseRoomLevel"), regular) << "the bonus level never reached the room";

    // Ally's board and level are as they were: nothing of the bonus reached her.
    Advance(*ally, 2.0);
    const Json partnerAfter = Level(*ally);
    for (const char* key : {"catMouseLevel", "catMouseRoomLevel", "catMouseScreen", "catMouseArrows", "catMouseCursors",
                            "catMouseMice", "catMouseStarted", "catMouseBonus"})
        EXPECT_EQ(partnerAfter.at(key), partnerBefore.at(key)) << key;
    EXPECT_EQ(ReadAll(folder / "Ally" / "config" / "brindlecove" / "achievements.cfg").find("MICE_HUNT"), std::string::npos);
}

} // namespace
} // namespace Brindlecove::E2E
