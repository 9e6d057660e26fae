// SPDX-License-Identifier: MIT
#include "game/flow/player/player.hpp"

#include <exception>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "game/flow/player/menu_hooks.hpp"
#include "game/network/network_manager.hpp"
#include "game/services/logger.hpp"
#include "rooms/client/client.hpp"
#include "schema/game_state.hpp"

namespace Brindlecove {

namespace {

// Moves the local player between scenes, keeps its detective in step with the game room and finds
// a display name. Waking subscribes to the network's connect and disconnect notifications;
// connecting attaches handlers to the room's players, and an addition or change there reads the
// detective again. ReturnToMainMenu goes through MoveToLevel, which checks the scene path and then
// starts the load sequence. The name callbacks live in one static object rather than in the
// player, so setting them needs no instance.
struct NameSources {
    Player::NameSource steam;
    Player::NameSource gameServices;
};
NameSources& Sources()
{
    // Built on first use, so the order in which static objects are initialised does not matter to
    // SetNameSources or DisplayName.
    static NameSources sources;
    return sources;
}

LogData LevelData(LoadableLevel level) { return LogData::Record({{"level", ToName(level)}}); }

const std::string& Empty()
{
    // GetScenePathForLevel returns a reference, so its "no scene" result needs a string that
    // outlives the call.
    static const std::string empty;
    return empty;
}

} // namespace

Player::Player() = default;
Player::~Player() = default;

void Player::SetNameSources(NameSource steamUserName, NameSource gameServicesDisplayName)
{
    Sources() = {std::move(steamUserName), std::move(gameServicesDisplayName)};
}

std::optional<std::string> Player::DisplayName() const
{
    if (name)
        return name;
    try {
        // Unset sources are skipped, since calling an empty std::function throws. An empty Steam
        // answer falls through to the game services, but an exception from Steam goes straight to
        // the catch and ends in no name.
        if (Sources().steam)
            if (auto steamName = Sources().steam())
                return steamName;
        if (Sources().gameServices)
            return Sources().gameServices();
    } catch (const std::exception& error) {
        Logger::Exception("Failed getting player name", error, ExceptionSeverity::Error);
    }
    return std::nullopt;
}

void Player::OnInstanceAwake()
{
    GetGameObject().KeepAlive();
    // Looks the player up when called instead of capturing this, and does nothing when there is
    // none by then.
    Network::NetworkManager::SetReturnToMainMenu([] {
        if (Player* player = localPlayer())
            player->ReturnToMainMenu();
    });
    DetectWhichDetectivePlayerIsControlling();
    _connect = Network::NetworkManager::OnConnect().Subscribe([this] { OnConnect(); });
    _disconnect = Network::NetworkManager::OnDisconnect().Subscribe([this] {
        if (Network::NetworkManager::IsInRoom())
            OnDisconnect();
    });
    // Joined before this player woke: the connect notification has passed.
    if (Network::NetworkManager::IsInRoom() && Network::NetworkManager::State() != nullptr)
        OnConnect();
}

void Player::OnInstanceDestroy()
{
    // Replaces the menu callback with an empty one; the subscriptions and room handlers below
    // capture this, so they have to go before the player does.
    Network::NetworkManager::SetReturnToMainMenu({});
    _connect.Unsubscribe();
    _disconnect.Unsubscribe();
    OnDisconnect();
}

void Player::OnConnect()
{
    // Drops the handlers of an earlier connect first. Assigning over the detach functions would
    // lose the only means of removing those handlers, and each change would then be handled twice.
    OnDisconnect();
    DetectWhichDetectivePlayerIsControlling();
    Schema::GameState* state = Network::NetworkManager::State();
    if (state == nullptr)
        return;
    _onAddDetach = state->players().OnAdd([this](const std::string&, Schema::GamePlayer&) {
        DetectWhichDetectivePlayerIsControlling();
    }, true);
    // An entry can be there before its character is set, and detection skips it until then, so
    // changes are watched as well as additions. A change to another player's entry also ends up
    // here and raises OnDetectiveChange again.
    _onChangeDetach = state->players().OnChange([this](const std::string&, Schema::GamePlayer&) {
        DetectWhichDetectivePlayerIsControlling();
    });
}

void Player::OnDisconnect()
{
    // Emptying the member before the call makes a second OnDisconnect do nothing, which OnConnect
    // and OnInstanceDestroy rely on, as they call it whether or not handlers are attached.
    if (auto detach = std::exchange(_onAddDetach, {}))
        detach();
    if (auto detach = std::exchange(_onChangeDetach, {}))
        detach();
}

const std::string& Player::GetScenePathForLevel(LoadableLevel level) const noexcept
{
    switch (level) {
    case LoadableLevel::MainMenu: return mainMenu;
    case LoadableLevel::Level1: return level1;
    case LoadableLevel::Level2: return level2;
    case LoadableLevel::Level3: return level3;
    case LoadableLevel::Level4: return level4;
    case LoadableLevel::Level5: return level5;
    case LoadableLevel::Cutscene1Intro: return cutscene1Intro;
    case LoadableLevel::Cutscene2: return cutscene2;
    case LoadableLevel::Cutscene3: return cutscene3;
    case LoadableLevel::Cutscene4: return cutscene4;
    case LoadableLevel::Cutscene5: return cutscene5;
    case LoadableLevel::Unknown: break;
    }
    return Empty();
}

void Player::MoveToLevel(LoadableLevel level)
{
    Logger::Info("Move player to level", LevelData(level), false);
    _requestedLevels.push_back(level);
    // Listeners run before the path is checked, so they also hear of requests that load nothing,
    // such as Level2 while its path is empty.
    OnMoveToLevel.Invoke(level);

    const std::string& path = GetScenePathForLevel(level);
    Core::SceneManager& scenes = GetEngine().Scenes();
    // A path this build has no builder for is a level that is not part of it.
    if (path.empty() || !scenes.IsRegistered(path)) {
        Logger::Warn("Level not found", LevelData(level), false);
        return;
    }
    const Core::Scene* active = scenes.ActiveScene();
    // Without an active scene this is empty and cannot equal path, because an empty path has
    // already returned above.
    const std::string current = active != nullptr ? active->Name() : std::string();
    if (path == current) {
        Logger::Warn("Level already loaded",
                     LogData::Record({{"level", ToName(level)},
                                      {"scenePathToBeLoaded", path},
                                      {"currentScenePath", current}}),
                     false);
        return;
    }
    // Past the early returns, so a refused request leaves both the blur and a load in progress
    // alone.
    Flow::MenuHooks::DisableBlur();
    Logger::Info("Loading new scene", LogData::Record({{"level", ToName(level)}, {"scenePathToBeLoaded", path}}),
                 false);
    // The newest request wins over one still on its way.
    _load.Stop();
    _load = StartSequence(LoadBehindLoadingScreen(path));
}

// Takes the scene by value: the coroutine keeps its own copy across each co_await, where a
// reference to the caller's string could dangle.
Core::Sequence Player::LoadBehindLoadingScreen(std::string scene)
{
    Core::SceneManager& scenes = GetEngine().Scenes();
    // The target loads directly when the loading scene is unset, not registered or is itself the
    // target.
    if (!loading.empty() && scenes.IsRegistered(loading) && loading != scene) {
        co_await scenes.LoadSceneAsync(loading, Core::LoadSceneMode::Single);
        // One frame so the loading screen has drawn before the real work.
        co_await Core::WaitFrames{1};
    }
    co_await scenes.LoadSceneAsync(scene, Core::LoadSceneMode::Single);
}

void Player::ReturnToMainMenu()
{
    MoveToLevel(LoadableLevel::MainMenu);
    // Runs even when MoveToLevel returned early because the menu is already loaded. Nothing here
    // waits for the leaving to finish.
    auto leaving = Network::NetworkManager::Leave();
    (void)leaving;
}

void Player::DetectWhichDetectivePlayerIsControlling()
{
    if (!Network::NetworkManager::IsInRoom())
        return;
    Rooms::Room* room = Network::NetworkManager::Room();
    Schema::GameState* state = Network::NetworkManager::State();
    if (room == nullptr || state == nullptr)
        return;
    const Schema::GamePlayer* entry = state->players().Find(room->SessionId());
    // Until the own entry has a character, the last detected detective stays and no event is
    // raised.
    if (entry == nullptr || !entry->character().has_value() || entry->character()->empty())
        return;
    // Only the exact text "OldDog" selects OldDog; every other non-empty name gives Ally.
    detective = *entry->character() == "OldDog" ? Detective::OldDog : Detective::Ally;
    OnDetectiveChange.Invoke();
}

} // namespace Brindlecove
