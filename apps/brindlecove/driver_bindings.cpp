// SPDX-License-Identifier: MIT
#include "apps/brindlecove/driver_bindings.hpp"

#include "content/level1/scene/level1_driver.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/task.hpp"
#include "engine/render/text_renderer.hpp"
#include "engine/testdriver/scene_lookup.hpp"
#include "engine/testdriver/test_driver.hpp"
#include "game/flow/cutscenes/click_to_advance.hpp"
#include "game/flow/levels/level_switcher.hpp"
#include "game/flow/player/player.hpp"
#include "game/matchmaker/matchmaker_commands.hpp"
#include "game/matchmaker/matchmaker_manager.hpp"
#include "game/matchmaker/start_game_manager.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/network/command.hpp"
#include "game/network/network_manager.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"
#include "schema/lobby_state.hpp"

#include <nlohmann/json.hpp>

#include <map>
#include <stdexcept>
#include <vector>

namespace Brindlecove::App {

namespace {

using Json = TestDriver::Json;
using Matchmaker::MatchmakerManager;
using Matchmaker::StartGameManager;
using Network::MatchmakerCommands;
using Network::NetworkManager;
using UI::ModalManager;

// Operations an action started, by action name, so a test can wait for them.
std::map<std::string, Core::Task<>>& Operations()
{
    // Built on first use and kept until the process ends, so a finished task can still be asked
    // about. There is one entry per action name: starting an action again replaces its earlier
    // task, and the earlier outcome can no longer be queried.
    static std::map<std::string, Core::Task<>> operations;
    return operations;
}

std::vector<std::string>& LogLines()
{
    // Lines are only ever appended, so a count taken later in the run is never lower than an
    // earlier one for the same text. A test can compare the counts before and after a step.
    static std::vector<std::string> lines;
    return lines;
}

// An unset text becomes JSON null, which lets a test tell it apart from a text that is set but
// empty.
Json Text(const Rooms::Text& text) { return text ? Json(*text) : Json(); }

// A value of the wrong type is treated like a missing one: {"code": 7} yields the fallback and
// raises no type error.
std::string Arg(const Json& args, const char* key, const std::string& fallback = {})
{
    const auto it = args.find(key);
    return it != args.end() && it->is_string() ? it->get<std::string>() : fallback;
}

StartGameManager& StartGame()
{
    // Looked up on every call because the object comes with the menu scene and can go with it.
    // Callers shouldn't keep the reference beyond their own step.
    Core::GameObject* object = Core::Engine::Current().FindObject("StartGame");
    StartGameManager* start = object ? object->GetComponent<StartGameManager>() : nullptr;
    if (start == nullptr)
        throw std::runtime_error("no StartGame object: is the menu scene loaded?");
    return *start;
}

MatchmakerManager& Matchmaker()
{
    if (MatchmakerManager::Instance() == nullptr)
        throw std::runtime_error("no MatchmakerManager: is the menu scene loaded?");
    return *MatchmakerManager::Instance();
}

Core::Task<> CreateThenWait(Detective detective)
{
    // If CreateLobby fails, the exception leaves the coroutine here, the lines below don't run,
    // and the "operation" query reports the error. StartGame is looked up only after the wait, so
    // the menu scene must still be loaded by then.
    co_await Matchmaker().CreateLobby(detective);
    ModalManager::CloseLoading(false);
    StartGame().Activate(true);
}

// The code is taken by value so that the coroutine owns it. A reference to the caller's temporary
// would dangle once the coroutine is suspended and the action has returned.
Core::Task<> JoinThenWait(std::string code)
{
    co_await Matchmaker().JoinLobby(std::move(code));
    ModalManager::CloseLoading(false);
    // The flag is the one difference from the creating side, which activates with true.
    StartGame().Activate(false);
}

Json Started(const std::string& name, Core::Task<> task)
{
    // The answer is true as soon as the task is stored and says nothing about success. A test
    // polls "operation" with the same name to learn how it ended.
    Operations()[name] = std::move(task);
    return true;
}

Json LobbyJson()
{
    Json lobby{{"inLobby", MatchmakerManager::IsInLobby()}};
    const Rooms::Room* room = MatchmakerManager::Lobby();
    const Schema::LobbyState* state = MatchmakerManager::State();
    // Until both the room and its state are there, the answer holds "inLobby" alone. Tests have to
    // allow for the other keys being absent, not just null.
    if (room == nullptr || state == nullptr)
        return lobby;
    lobby["code"] = room->RoomId();
    lobby["sessionId"] = room->SessionId();
    lobby["gameStarted"] = state->gameStarted();
    lobby["startingLevel"] = Text(state->startingLevel());
    const auto& allocation = state->allocation();
    lobby["allocation"] = {{"status", Text(allocation.status())}, {"ip", Text(allocation.ip())}, {"port", allocation.port()}};
    Json players = Json::array();
    for (auto [key, member] : state->players())
        players.push_back({{"key", key},
                           {"host", member.host()},
                           {"name", Text(member.name())},
                           {"character", Text(member.character())},
                           {"ready", member.ready()},
                           {"connectionStatus", Text(member.connectionStatus())},
                           {"gameVersion", Text(member.gameVersion())}});
    lobby["players"] = std::move(players);
    return lobby;
}

Json GameJson()
{
    Json game{{"inRoom", NetworkManager::IsInRoom()}};
    const Rooms::Room* room = NetworkManager::Room();
    const Schema::GameState* state = NetworkManager::State();
    // Follows the same rule as the lobby: "inRoom" is present in every answer, the other keys only
    // with a room and a state.
    if (room == nullptr || state == nullptr)
        return game;
    game["roomId"] = room->RoomId();
    game["sessionId"] = room->SessionId();
    Json players = Json::array();
    for (auto [key, entry] : state->players())
        players.push_back({{"key", key}, {"character", Text(entry.character())}, {"level", Text(entry.level())}});
    game["players"] = std::move(players);
    return game;
}

Json ModalsJson()
{
    Json alerts = Json::array();
    for (const auto& alert : ModalManager::OpenAlerts())
        alerts.push_back(alert.text);
    const auto& loading = ModalManager::OpenLoading();
    // "loading" is null when no loading modal is open, so an open one with an empty text can still
    // be told from none.
    return {{"loading", loading ? Json(*loading) : Json()},
            {"loadingCancellable", ModalManager::LoadingCancellable()},
            {"alerts", std::move(alerts)},
            {"loadingRecord", ModalManager::LoadingTexts()},
            {"alertRecord", ModalManager::AlertTexts()}};
}

bool Revealed(const Core::Scene& scene)
{
    // A scene without a LevelSwitcher counts as not revealed, so "visible" is false for it and no
    // error is raised.
    const auto* switcher = TestDriver::ComponentInScene<LevelSwitcher>(scene, "LevelSwitcher");
    return switcher != nullptr && switcher->IsLevelVisible();
}

// The cutscene on screen (the last loaded scene with a panel player), as a
// player follows it: which panel, whether it still animates, whether the
// continue arrow takes a click and whether a skip click would count.
Json CutsceneJson()
{
    const auto loaded = Core::Engine::Current().Scenes().LoadedScenes();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        const auto* panels = TestDriver::ComponentInScene<Cutscenes::ClickToAdvance>(**it, "ClickToAdvance");
        if (panels == nullptr)
            continue;
        // The arrow may be missing or already gone. The null test below then reports it as not
        // clickable.
        const Cutscenes::CutsceneArrow* arrow = panels->arrowAnimation.Get();
        return {{"scene", (*it)->Name()},
                {"visible", Revealed(**it)},
                {"panel", panels->CurrentScene()},
                {"panels", panels->scenes.size()},
                {"animating", panels->SceneAnimationPlaying()},
                {"canSkip", panels->CanSkipAnimation()},
                {"arrow", arrow != nullptr && arrow->IsClickable()}};
    }
    // Null means that no loaded scene has a panel player, which differs from a cutscene that is
    // loaded but not yet visible.
    return nullptr;
}

} // namespace

// Stores a copy, because the caller's buffer is a temporary string. The client's log sink calls
// this for each line, but only in a run with the test driver on; otherwise the list stays empty.
void CountLogLine(const char* line) { LogLines().emplace_back(line); }

// The client calls this before it builds its objects or loads a scene. The handlers therefore
// capture nothing and find the managers, the player and the scenes anew on each call. Actions that
// take time return at once through Started, while queries read the state of the moment.
void RegisterGameDriver(TestDriver::TestDriver& driver)
{
    driver.RegisterAction("createLobby", [](const Json& args) {
        // OldDog is used both when the argument is missing and when its name can't be parsed, so a
        // misspelt detective goes unnoticed here.
        const auto detective = ParseDetective(Arg(args, "detective", "OldDog")).value_or(Detective::OldDog);
        return Started("createLobby", CreateThenWait(detective));
    });
    driver.RegisterAction("joinLobby", [](const Json& args) {
        return Started("joinLobby", JoinThenWait(Arg(args, "code")));
    });
    driver.RegisterAction("chooseCharacter", [](const Json& args) {
        // The character is passed on as plain text. A level, by contrast, is parsed first and
        // refused when its name is unknown.
        return Started("chooseCharacter", MatchmakerCommands::ChooseCharacterCommand(Arg(args, "character")));
    });
    driver.RegisterAction("ready", [](const Json&) { return Started("ready", MatchmakerCommands::SetReadyCommand()); });
    driver.RegisterAction("setStartingLevel", [](const Json& args) {
        const auto level = ParseLoadableLevel(Arg(args, "level"));
        // Thrown before Started is reached, so a bad name leaves the outcome of an earlier
        // setStartingLevel in place.
        if (!level)
            throw std::invalid_argument("setStartingLevel needs a LoadableLevel name");
        return Started("setStartingLevel", MatchmakerCommands::SetStartingLevelCommand(*level));
    });
    // The outer call finds the manager and the inner one starts the game. With no menu scene the
    // lookup throws straight from the action, and no operation is recorded.
    driver.RegisterAction("startGame", [](const Json&) { return Started("startGame", StartGame().StartGame()); });
    driver.RegisterAction("leaveLobby", [](const Json&) { return Started("leaveLobby", MatchmakerManager::Leave()); });
    driver.RegisterAction("confirmAlert", [](const Json& args) {
        // Without an index the first alert is meant. An index that isn't a number throws, unlike
        // the text arguments, which fall back.
        const auto index = args.contains("index") ? args["index"].get<std::size_t>() : 0;
        return Json(ModalManager::ConfirmAlert(index));
    });
    driver.RegisterAction("autoCreateOrJoin", [](const Json&) {
        if (NetworkManager::Instance() == nullptr)
            throw std::runtime_error("no NetworkManager");
        return Started("autoCreateOrJoin", NetworkManager::Instance()->AutoCreateOrJoin());
    });
    driver.RegisterAction("returnToMainMenu", [](const Json&) {
        // Having no player is not an error: the action does nothing and still answers true.
        // moveToLevel below throws in the same situation.
        if (Player* player = Player::localPlayer())
            player->ReturnToMainMenu();
        return Json(true);
    });

    driver.RegisterAction("moveToLevel", [](const Json& args) {
        const auto level = ParseLoadableLevel(Arg(args, "level"));
        if (!level)
            throw std::invalid_argument("moveToLevel needs a LoadableLevel name");
        Player* player = Player::localPlayer();
        if (player == nullptr)
            throw std::runtime_error("no Player");
        player->MoveToLevel(*level);
        return Json(true);
    });

    driver.RegisterQuery("scene", [](const Json&) {
        const Core::SceneManager& scenes = Core::Engine::Current().Scenes();
        Json loaded = Json::array();
        for (const Core::Scene* scene : scenes.LoadedScenes())
            loaded.push_back(scene->Name());
        const Core::Scene* active = scenes.ActiveScene();
        // "active" is null when no scene is active, while "loaded" is an array in every case and
        // may be empty.
        return Json{{"active", active != nullptr ? Json(active->Name()) : Json()}, {"loaded", std::move(loaded)}};
    });
    driver.RegisterQuery("operation", [](const Json& args) -> Json {
        auto& operations = Operations();
        const auto it = operations.find(Arg(args, "name"));
        // The answers go from unknown to running to finished. "error" appears only once "done" is
        // true, where null stands for success, so a test should wait for "done" before it reads
        // "error".
        if (it == operations.end())
            return {{"started", false}};
        if (!it->second.IsDone())
            return {{"started", true}, {"done", false}};
        if (!it->second.IsFaulted())
            return {{"started", true}, {"done", true}, {"error", nullptr}};
        try {
            // Called for a faulted task only, to rethrow the stored exception so that its message
            // can be put in the answer.
            it->second.TakeResult();
        } catch (const std::exception& error) {
            return {{"started", true}, {"done", true}, {"error", error.what()}};
        }
        return {{"started", true}, {"done", true}, {"error", nullptr}};
    });
    driver.RegisterQuery("lobby", [](const Json&) { return LobbyJson(); });
    driver.RegisterQuery("game", [](const Json&) { return GameJson(); });
    driver.RegisterQuery("modals", [](const Json&) { return ModalsJson(); });
    driver.RegisterQuery("levels", [](const Json&) {
        Json levels = Json::array();
        // No player gives an empty array, the same answer as a player who has requested no level.
        if (const Player* player = Player::localPlayer())
            for (LoadableLevel level : player->RequestedLevels())
                levels.push_back(std::string(ToName(level)));
        return levels;
    });
    driver.RegisterQuery("startGame", [](const Json&) -> Json {
        // Throws when the menu scene isn't loaded, so a test gets an error there and not a set of
        // false values.
        const StartGameManager& start = StartGame();
        return {{"connecting", start.IsConnectingToServer()},
                {"trying", start.IsTryingToConnect()},
                {"starting", start.IsStartingGame()},
                {"allocationRetries", start.AllocationRetryCount()}};
    });
    driver.RegisterQuery("logCount", [](const Json& args) {
        const std::string text = Arg(args, "text");
        int count = 0;
        // Counts lines, not occurrences: a line that holds the text twice adds 1. Without a "text"
        // argument the search string is empty, which is found in every line, so the answer is the
        // total number of lines.
        for (const auto& line : LogLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return Json(count);
    });
    driver.RegisterQuery("cutscene", [](const Json&) { return CutsceneJson(); });
    // What a text on screen says, as the player reads it (the code to share, a label).
    driver.SetTextReader([](Core::GameObject& object) -> std::optional<std::string> {
        if (const auto* text = object.GetComponent<Render::TextRenderer>())
            return text->GetText();
        // Tells the driver that this object has no text to read, as opposed to an empty one.
        return std::nullopt;
    });
    // The development messages, as a tester skips what they already tried;
    // a server without the development setting refuses them.
    driver.RegisterAction("forceSolve", [](const Json& args) {
        const std::string puzzle = Arg(args, "puzzle");
        if (puzzle == "walkieTalkie")
            Network::Command::Level1::ForceSolveWalkieTalkieCommand();
        else if (puzzle == "door")
            Network::Command::Level1::ForceSolveDoorCommand();
        else if (puzzle == "finalDoorLocks")
            Network::Command::Level1::ForceSolveFinalDoorLocksCommand();
        else
            throw std::invalid_argument("forceSolve takes puzzle walkieTalkie, door or finalDoorLocks");
        // Reports whether the client is in a room, not whether the puzzle was solved. A test has
        // to look for the solved state itself.
        return Json(NetworkManager::IsInRoom());
    });
    RegisterFlowDriver(driver);
    Content::Level1::RegisterLevel1Driver(driver);
    // The cast isn't checked at run time, so the component name given here has to be that of the
    // type cast to.
    driver.RegisterField("Player", "detective",
                         [](Core::Component& c) { return Json(std::string(ToName(static_cast<Player&>(c).detective))); });
}

} // namespace Brindlecove::App
