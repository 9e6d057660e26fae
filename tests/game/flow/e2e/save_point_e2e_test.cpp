// SPDX-License-Identifier: MIT
// The server program and two client programs, each with a device of its own
// (a preferences file): a save point reached in one game is written to the
// host's device, and the host's next lobby offers it as the starting level.
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <thread>
#include <unistd.h>

namespace Brindlecove::E2E {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The save point the story records when both detectives reach it, the
// starting level it stands for and the modal's button of that level.
constexpr const char* SavedPoint = "Cutscene2";
constexpr const char* SavedLevel = "Cutscene2";
constexpr const char* SavedButton = "Level2Button";
constexpr const char* SavedLabel = "Level 2";
constexpr const char* NextButton = "Level3Button";

// The children inherit the environment at their start: a client's device
// preferences and logs are chosen by setting it around the start.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* key, const std::string& value) : _key(key)
    {
        if (const char* old = std::getenv(key))
            _old = old;
        ::setenv(key, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (_old)
            ::setenv(_key, _old->c_str(), 1);
        else
            ::unsetenv(_key);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* _key;
    std::optional<std::string> _old;
};

Json ReadJsonFile(const fs::path& path)
{
    std::ifstream file(path);
    return Json::parse(file, nullptr, false);
}

class SavePointEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("bc-save-point-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        port = FreePortPair();
        server = std::make_unique<Process>(
            BC_SERVER_PROGRAM, std::vector<std::string>{"--role", "all", "--port", std::to_string(port), "--game-port",
                                                        std::to_string(port + 1), "--metrics-port",
                                                        std::to_string(FreePort())});
        for (int i = 0; i < 500 && !Listens(port); ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_TRUE(Listens(port)) << "the server program never listened";
    }
    void TearDown() override
    {
        host.reset();
        guest.reset();
        server.reset();
        fs::remove_all(folder);
    }

    [[nodiscard]] fs::path Device(const std::string& who) const { return folder / (who + ".json"); }

    void StartClients()
    {
        host = Client("host", "Robin");
        guest = Client("guest", "Sam");
    }

    std::unique_ptr<DriverClient> Client(const std::string& who, const std::string& name)
    {
        const ScopedEnvironment preferences("BRINDLECOVE_PREFERENCES", Device(who).string());
        const ScopedEnvironment logs("BRINDLECOVE_LOG_DIR", (folder / who).string());
        return std::make_unique<DriverClient>(
            BC_CLIENT_PROGRAM, std::vector<std::string>{"--headless", "--test-driver", "--no-embedded-server",
                                                        "-matchmakerEndpoints", "ws://127.0.0.1:" + std::to_string(port),
                                                        "-name", name});
    }

    static void Quit(std::unique_ptr<DriverClient>& client)
    {
        client->Request({{"cmd", "quit"}});
        EXPECT_EQ(client->GetProcess().Wait(20s), 0) << "the client did not end by itself";
        client.reset();
    }

    static void Click(DriverClient& client, const std::string& path)
    {
        client.Request({{"cmd", "pointer"}, {"kind", "click"}, {"path", "Canvas/" + path}});
    }
    static bool Shown(DriverClient& client, const std::string& path)
    {
        return client.Request({{"cmd", "find"}, {"path", "Canvas/" + path}})["activeSelf"].get<bool>();
    }
    static void WaitShown(DriverClient& client, const std::string& path, bool shown = true)
    {
        for (int i = 0; i < 500; ++i) {
            if (Shown(client, path) == shown)
                return;
            std::this_thread::sleep_for(10ms);
        }
        FAIL() << path << (shown ? " never showed" : " never closed");
    }
    static std::string Text(DriverClient& client, const std::string& path)
    {
        return client.Request({{"cmd", "text"}, {"path", "Canvas/" + path}}).get<std::string>();
    }
    static void ToCoopLastPage(DriverClient& client)
    {
        if (Shown(client, "demoWelcome"))
            Click(client, "demoWelcome/Continue");
        WaitShown(client, "mainMenu");
        Click(client, "mainMenu/Play");
        WaitShown(client, "playCoop");
        for (int i = 0; i < 2; ++i) {
            Click(client, "playCoop/Next");
            std::this_thread::sleep_for(450ms); // a page change takes 300 ms
        }
    }

    // Through the menus by clicks and keys to the character screen, opposite
    // detectives, both ready: the host's start button is there to press.
    void MeetAndReady()
    {
        ToCoopLastPage(*host);
        Click(*host, "playCoop/Steps/Step3/CreateGame");
        WaitShown(*host, "createGame");
        const std::string code =
            host->Until("lobby", [](const Json& l) { return l["inLobby"].get<bool>(); })["code"].get<std::string>();
        ASSERT_EQ(code.size(), 6u);
        ToCoopLastPage(*guest);
        Click(*guest, "playCoop/Steps/Step3/JoinGame");
        WaitShown(*guest, "joinGamePrompt");
        for (char c : code)
            guest->Request({{"cmd", "key"},
                            {"key", std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(c))))},
                            {"phase", "press"}});
        Click(*guest, "joinGamePrompt/Join");
        WaitShown(*host, "chooseCharacter");
        WaitShown(*guest, "chooseCharacter");
        host->Request({{"cmd", "key"}, {"key", "rightArrow"}, {"phase", "press"}});
        guest->Request({{"cmd", "key"}, {"key", "leftArrow"}, {"phase", "press"}});
        host->Until("lobby", [](const Json& l) {
            int chosen = 0;
            for (const auto& p : l["players"])
                chosen += (p["host"].get<bool>() ? p["character"] == "OldDog" : p["character"] == "Ally") ? 1 : 0;
            return chosen == 2;
        });
        Click(*host, "chooseCharacter/ReadyButton");
        Click(*guest, "chooseCharacter/ReadyButton");
        host->Until("lobby", [](const Json& l) {
            for (const auto& p : l["players"])
                if (!p["ready"].get<bool>())
                    return false;
            return l["players"].size() == 2;
        });
        WaitShown(*host, "chooseCharacter/StartButton");
    }

    // Both clients asked to load `level` first and have it on screen, in the game room.
    void ExpectBothStartIn(const std::string& level)
    {
        for (auto* client : {host.get(), guest.get()}) {
            const Json levels = client->Until("levels", [](const Json& l) { return !l.empty(); }, Json::object(), 40s);
            EXPECT_EQ(levels.front(), level);
            client->Until("scene", [&](const Json& s) { return s["active"] == level; }, Json::object(), 40s);
            client->Until("game", [](const Json& g) { return g["inRoom"].get<bool>(); });
        }
    }

    fs::path folder;
    int port = 0;
    std::unique_ptr<Process> server;
    std::unique_ptr<DriverClient> host;
    std::unique_ptr<DriverClient> guest;
};

TEST_F(SavePointEndToEnd, ASavePointWrittenInOneGameIsOfferedInTheNextLobby)
{
    // First game: a fresh device offers level 1 only and starts with the intro.
    StartClients();
    EXPECT_EQ(host->Query("savePoint")["stored"], nullptr);
    MeetAndReady();
    Click(*host, "chooseCharacter/StartButton");
    ExpectBothStartIn("Cutscene1Intro");

    // Both detectives reach the cutscene that records the save point.
    for (auto* client : {host.get(), guest.get()})
        client->Action("moveToLevel", {{"level", SavedLevel}});
    for (auto* client : {host.get(), guest.get()}) {
        client->Until("scene", [](const Json& s) { return s["active"] == SavedLevel; }, Json::object(), 40s);
        client->Until("savePoint", [](const Json& s) { return s["stored"] == SavedPoint; });
    }
    Quit(host);
    Quit(guest);
    // What the device keeps between runs: the file itself.
    EXPECT_EQ(ReadJsonFile(Device("host")).value("ReachedSavePoint", ""), SavedPoint);

    // Next run: the host's new lobby offers the saved level and preselects it.
    StartClients();
    EXPECT_EQ(host->Query("savePoint")["reached"], SavedPoint);
    MeetAndReady();
    Click(*host, "chooseCharacter/StartButton/ChooseLevel");
    WaitShown(*host, "chooseCharacter/ChooseLevelModal");
    host->Until("lobby", [](const Json& l) { return l["startingLevel"] == SavedLevel; });
    EXPECT_TRUE(Shown(*host, std::string("chooseCharacter/ChooseLevelModal/") + SavedButton));
    EXPECT_FALSE(Shown(*host, std::string("chooseCharacter/ChooseLevelModal/") + NextButton));
    // The guest sees the choice on its own screen.
    guest->Until("lobby", [](const Json& l) { return l["startingLevel"] == SavedLevel; });
    EXPECT_EQ(Text(*guest, "chooseCharacter/ChooseLevelIndicator/StartingLevelLabel"), SavedLabel);

    Click(*host, std::string("chooseCharacter/ChooseLevelModal/") + SavedButton);
    WaitShown(*host, "chooseCharacter/ChooseLevelModal", false);
    Click(*host, "chooseCharacter/StartButton");
    ExpectBothStartIn(SavedLevel);
}

} // namespace
} // namespace Brindlecove::E2E
