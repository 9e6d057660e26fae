// SPDX-License-Identifier: MIT
#include "game/flow/cutscenes/cutscene_loader.hpp"

#include <map>
#include <stdexcept>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/flow/cutscenes/cutscene_fade.hpp"
#include "game/interaction/input_maps/controls_blocker.hpp"
#include "game/menu/music/level_music_controller.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::Cutscenes {

namespace {

// Plays cutscene scenes over the running level, using a settings asset that arrives
// asynchronously. InitCutscene admits a request and Run carries it out: wait for the settings,
// cover the level, change the music, find the entry and load its scene. InitFadeOut later lifts
// the cover. A running request or a set playedCutsceneName blocks new requests, and
// _playedCutscenes blocks repeats.
std::map<std::string, CutscenesListSO::Factory, std::less<>>& Assets()
{
    // Built on first use, so assets can be registered from static initializers in any order.
    static std::map<std::string, CutscenesListSO::Factory, std::less<>> assets;
    return assets;
}

constexpr const char* Tag = "<color=yellow>[Cutscene loader]</color> ";

std::string_view ModeName(Core::LoadSceneMode mode) { return mode == Core::LoadSceneMode::Single ? "Single" : "Additive"; }

} // namespace

void SceneLoaderData::Load() const
{
    if (CutsceneLoader* loader = CutsceneLoader::Instance())
        loader->InitCutscene(key, Music::LevelMusicTitle::None);
}

// Registering a key again replaces its earlier factory.
void CutscenesListSO::Register(std::string key, Factory factory) { Assets()[std::move(key)] = std::move(factory); }

Core::Task<std::shared_ptr<const CutscenesListSO>> CutscenesListSO::LoadAsync(std::string key)
{
    const auto it = Assets().find(key);
    if (it == Assets().end())
        throw std::out_of_range("no asset registered as \"" + key + "\"");
    // Copied before the wait, so a registration made meanwhile does not change this load.
    Factory factory = it->second;
    // Assets arrive in a later frame, never inside the request.
    co_await Core::NextFrame{};
    co_return factory();
}

void CutsceneLoader::OnInstanceAwake()
{
    _opHandle = CutscenesListSO::LoadAsync(std::string(AssetKey));
    StartSequence(LoadSettings());
}

Core::Sequence CutsceneLoader::LoadSettings()
{
    try {
        _data = co_await _opHandle;
        // A factory that returns null counts as not loaded.
        _dataLoaded = _data != nullptr;
    } catch (const std::exception& error) {
        // The failure ends here: _dataLoaded stays false, and later requests give up after their
        // wait.
        Logger::Exception("Failed loading the cutscene settings", error, ExceptionSeverity::Warn);
    }
}

void CutsceneLoader::OnInstanceDestroy()
{
    _sceneLoaded.Unsubscribe();
    _data.reset();
    _dataLoaded = false;
}

void CutsceneLoader::ForgetFadeController(const CutsceneFadeInOut& overlay) noexcept
{
    // An older overlay that goes away late must not clear the handle of a newer one.
    if (_loadedFadeController.Get() == &overlay)
        _loadedFadeController.Reset();
}

void CutsceneLoader::InitCutscene(LoadableLevel key, Music::LevelMusicTitle nextLevelMusic)
{
    if (!playedCutsceneName.empty() || _requestRunning)
        return;
    for (LoadableLevel played : _playedCutscenes)
        if (played == key)
            return;
    // Set before the sequence starts, so a second request is refused even while Run is still
    // waiting for settings.
    _requestRunning = true;
    StartSequence(Run(key, nextLevelMusic));
}

void CutsceneLoader::InitFadeIn(const std::function<Core::GameObject&(Core::Scene&)>& fadeTemplate, float seconds)
{
    Core::Scene* scene = GetEngine().Scenes().ActiveScene();
    Core::Scene& target = scene != nullptr ? *scene : GetGameObject().GetScene();
    Core::GameObject& overlay = fadeTemplate ? fadeTemplate(target) : CutsceneFadeInOut::MakeDefault(target);
    CutsceneFadeInOut* fade = overlay.GetComponentInChildren<CutsceneFadeInOut>(true);
    if (fade == nullptr)
        throw std::logic_error("CutsceneLoader: the fade template made an object without a CutsceneFadeInOut");
    _loadedFadeController = fade;
    // Comes before FadeIn, which blocks the controls through the blocker handed over here.
    fade->Init(_controlsBlocker);
    fade->FadeIn(seconds);
}

Core::Sequence CutsceneLoader::Run(LoadableLevel key, Music::LevelMusicTitle nextLevelMusic)
{
    // The destructor clears the flag on every way out of Run, early returns and exceptions
    // included; otherwise one dropped request would block all later ones.
    struct Done {
        bool& running;
        ~Done() { running = false; }
    } done{_requestRunning};

    for (int frame = 0; frame < SettingsWaitFrames && !_dataLoaded; ++frame)
        co_await Core::WaitFrames{1};
    if (!_dataLoaded)
        co_return;
    // This reference keeps the settings, and the entry pointer taken from them below, valid even
    // if _data is reset during a wait.
    const std::shared_ptr<const CutscenesListSO> data = _data;

    InitFadeIn(data->fadeTemplate, data->fadeInDuration);
    // Waits as long as the fade lasts, so the level is covered before the scene loads.
    co_await Core::WaitSeconds{data->fadeInDuration};

    if (Music::LevelMusicController* music = Music::LevelMusicController::instance()) {
        music->SetTrack(nextLevelMusic);
        music->FadeOutTrack();
    }

    const SceneLoaderData* entry = nullptr;
    for (const SceneLoaderData& candidate : data->scenes)
        if (candidate.key == key) {
            // The first entry with the key wins; later duplicates are not reached.
            entry = &candidate;
            break;
        }
    if (entry == nullptr) {
        Logger::Info(std::string(Tag) + "Scene not found");
        co_return;
    }

    // Recorded before loading begins, so InitCutscene turns down this key from here on.
    _playedCutscenes.push_back(key);
    playedCutsceneName = entry->sceneName;
    Logger::Info(std::string(Tag) + "Playing cutscene: " + entry->sceneName);
    Core::SceneManager& scenes = GetEngine().Scenes();
    if (entry->loadSceneMode == Core::LoadSceneMode::Additive) {
        // Subscribed before the load is requested, so its completion cannot be missed.
        _sceneLoaded = scenes.OnSceneLoaded().Subscribe([this](Core::Scene& scene, Core::LoadSceneMode mode) {
            Logger::Info(std::string(Tag) + "Scene loaded " + std::string(ModeName(mode)) + ": " + scene.Name());
            if (CutsceneFadeInOut* fade = _loadedFadeController.Get())
                fade->LoadingComplete();
            // One notice is enough: scenes loaded later must not trigger LoadingComplete again.
            _sceneLoaded.Unsubscribe();
        });
    }
    auto loading = scenes.LoadSceneAsync(entry->sceneName, entry->loadSceneMode);
    (void)loading;
}

void CutsceneLoader::InitFadeOut()
{
    CutsceneFadeInOut* fade = _loadedFadeController.Get();
    // With no overlay left to fade, the loader removes its own object at once.
    if (fade == nullptr) {
        GetGameObject().Destroy();
        return;
    }
    fade->FadeOut(_data ? _data->fadeOutDuration : 1.0f);
}

} // namespace Brindlecove::Cutscenes
