// SPDX-License-Identifier: MIT
// The server program and two client programs, each with a device of its own
// (a preferences file): a save point reached in one game is written to the
// host's device, and the host's next lobby offers it as the starting level.
#include "tests/e2e/menu_player.hpp"
#include "tests/e2e/process.hpp"

#include <gtest/gtest.h>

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
using namespace MenuPlayer;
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
        server = StartServerWithBothRoles(BC_SERVER_PROGRAM, port);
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

    // Through the menus by clicks and keys to the character screen, opposite
    // detectives, both ready: the host's start button is there to press.
    void MeetAndReady()
    {
        ASSERT_EQ(CreateAndJoin(*host, *guest).size(), 6u);
        ChooseOpposite(*host, *guest);
        BothReady(*host, *guest);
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
