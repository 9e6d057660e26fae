// SPDX-License-Identifier: MIT
#include "apps/brindlecove/game_scenes.hpp"

#include "content/cutscenes/cutscene_scenes.hpp"
#include "content/level1/scene/cell_scene.hpp"
#include "content/menu/main/main_scene.hpp"
#include "content/music/music_tracks.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "game/flow/levels/loading_scene.hpp"
#include "game/flow/player/player.hpp"
#include "game/interaction/one_liners/one_liner.hpp"
#include "game/menu/music/audio_source_fader.hpp"
#include "game/menu/music/level_music_controller.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::App {

namespace {

// The level music fades over 1.5 s: the cutscenes' own fades last about a second.
constexpr float LevelMusicFadeSeconds = 1.5f;

// While a controller exists this returns at once, so later game scenes neither load the tracks
// again nor create a second object.
void StartLevelMusic(Core::Engine& engine)
{
    if (Music::LevelMusicController::instance() != nullptr)
        return;
    std::vector<std::string> errors;
    auto tracks = Content::LoadLevelMusic(Audio::AudioDevice::Shared(), &errors);
    // Load errors are only logged: the controller still receives whatever tracks came back.
    for (const std::string& error : errors)
        Logger::Warn("Level music: " + error);
    auto& object = engine.CreateObject("LevelMusic");
    object.KeepAlive();
    auto& source = object.AddComponent<Audio::AudioSource>();
    source.SetChannel(Audio::AudioChannel::Music);
    source.SetLoop(true);
    auto& fader = object.AddComponent<Music::AudioSourceFader>();
    fader.SetFadeTime(LevelMusicFadeSeconds);
    auto& controller = object.AddComponent<Music::LevelMusicController>();
    controller.SetTracks(std::move(tracks));
    // The controller gets a plain pointer to the fader, which is a component of the same
    // kept-alive object.
    controller.SetAudioSourceFader(&fader);
    // The first game scene is the intro or a later cutscene; the cell is where
    // the story starts, and a cutscene that leads elsewhere selects its own track.
    controller.SetTrack(Music::LevelMusicTitle::TheCell);
}

void StartOneLiners(Core::Engine& engine)
{
    if (OneLiners::OneLiner::Instance() != nullptr)
        return;
    // Created inactive, so that clipFolder is already filled in when SetActive(true) switches the
    // object on.
    auto& object = engine.CreateObject("OneLiner", false);
    object.KeepAlive();
    object.AddComponent<OneLiners::OneLiner>().clipFolder = BC_ONE_LINERS_DIR;
    object.SetActive(true);
}

} // namespace

// CheckBuilder later looks up a level's scene path among the registered scenes, so a level whose
// scene is not registered sends the player back to the menu.
void RegisterGameScenes(Core::SceneManager& scenes, const GameSceneSettings& settings)
{
    Content::MainSceneSettings menu;
    menu.matchmakerEndpoints = settings.matchmakerEndpoints;
    menu.ensureLocalServer = settings.ensureLocalServer;
    menu.supportContactAddress = settings.supportContactAddress;
    Content::RegisterMainScene(scenes, std::move(menu));
    Flow::RegisterLoadingScene(scenes);
    Content::RegisterCutscenes(scenes);
    Content::Level1::RegisterLevel1Scenes(scenes);
}

// Keeps plain references to the engine and the player, so both must outlive it. The callbacks
// capture this, so the object must also stay at one address, which holding it through GameFlow's
// unique_ptr ensures.
struct GameFlow::Impl {
    Core::Engine& engine;
    Player& player;
    // Set by CheckBuilder and cleared by the next input poll, so several failed requests in
    // between lead to a single return.
    bool returnPending = false;
    Core::Subscription moveRequests;
    Core::Subscription sceneLoads;
    Core::Subscription frames;

    Impl(Core::Engine& e, Player& p) : engine(e), player(p)
    {
        moveRequests = player.OnMoveToLevel.Subscribe([this](LoadableLevel level) { CheckBuilder(level); });
        sceneLoads = engine.Scenes().OnSceneLoaded().Subscribe(
            [this](Core::Scene& scene, Core::LoadSceneMode) { OnSceneLoaded(scene); });
        frames = engine.OnPollInput().Subscribe([this] {
            // The flag is cleared before the return starts, so a request that fails during
            // ReturnToMainMenu can set it again for the following poll.
            if (!std::exchange(returnPending, false))
                return;
            // The local player is looked up at this moment; with none present the pending return
            // is dropped, since the flag is already cleared.
            if (Player* local = Player::localPlayer())
                local->ReturnToMainMenu();
        });
    }

    void CheckBuilder(LoadableLevel level)
    {
        // The main menu is the fallback itself, so it is exempt from the check.
        if (level == LoadableLevel::MainMenu)
            return;
        const std::string& scene = player.GetScenePathForLevel(level);
        // An empty path and a path without a registered scene are treated alike: both end in the
        // error and the return.
        if (!scene.empty() && engine.Scenes().IsRegistered(scene))
            return;
        Logger::Error("Level is not part of this build, returning to main menu",
                      LogData::Record({{"level", ToName(level)}, {"scene", scene}}), false);
        returnPending = true;
    }

    void OnSceneLoaded(Core::Scene& scene)
    {
        const std::string& name = scene.Name();
        if (name == player.mainMenu) {
            if (auto* music = Music::LevelMusicController::instance())
                music->FadeOutTrack();
            return;
        }
        // The loading screen changes nothing, so music that plays on the way from one level to the
        // next is not touched by it. Any name other than the menu's and this one counts as a game
        // scene.
        if (name == player.loading)
            return;
        StartLevelMusic(engine);
        StartOneLiners(engine);
    }
};

GameFlow::GameFlow(Core::Engine& engine, Player& player) : _impl(std::make_unique<Impl>(engine, player)) {}
GameFlow::~GameFlow() = default;

} // namespace Brindlecove::App
