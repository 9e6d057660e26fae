// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/handle.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/single_instance.hpp"
#include "engine/core/task.hpp"
#include "game/flow/player/loadable_level.hpp"
#include "game/menu/music/level_music.hpp"

namespace Brindlecove {
class ControlsBlocker;
}

namespace Brindlecove::Cutscenes {

class CutsceneFadeInOut;

struct SceneLoaderData {
    LoadableLevel key = LoadableLevel::Cutscene1Intro;
    std::string sceneName;
    Core::LoadSceneMode loadSceneMode = Core::LoadSceneMode::Additive;

    // Plays this entry's cutscene on top of the level, keeping the music.
    void Load() const;
};

// The cutscene loader's settings asset.
struct CutscenesListSO {
    // Makes the fade overlay for one cutscene; the object carries a CutsceneFadeInOut.
    std::function<Core::GameObject&(Core::Scene&)> fadeTemplate;
    float fadeInDuration = 1.0f;
    float fadeOutDuration = 1.0f;
    std::vector<SceneLoaderData> scenes{SceneLoaderData{}};

    // Assets by key, delivered asynchronously (in a later frame) like the
    // engine's asset loading. Content registers its assets at start.
    using Factory = std::function<std::shared_ptr<const CutscenesListSO>()>;
    static void Register(std::string key, Factory factory);
    // Fails with std::out_of_range for a key nobody registered.
    [[nodiscard]] static Core::Task<std::shared_ptr<const CutscenesListSO>> LoadAsync(std::string key);
};

// Plays cutscenes on top of the running level. It lives with the level;
// one at a time (a second destroys its object). Each cutscene plays at most
// once per loader.
class CutsceneLoader final : public Core::SingleInstance<CutsceneLoader> {
public:
    static constexpr std::string_view AssetKey = "CutsceneLoaderSettings";
    // How many frames a request waits for the settings before it is dropped.
    static constexpr int SettingsWaitFrames = 100;

    // The scene of the cutscene in progress; empty when none is.
    std::string playedCutsceneName;
    Core::Handle<ControlsBlocker> _controlsBlocker;

    void InitCutscene(LoadableLevel key, Music::LevelMusicTitle nextLevelMusic);
    void InitFadeIn(const std::function<Core::GameObject&(Core::Scene&)>& fadeTemplate, float seconds);
    void InitFadeOut();
    [[nodiscard]] static bool ShouldPlayCutscene() noexcept { return true; }

    [[nodiscard]] bool DataLoaded() const noexcept { return _dataLoaded; }
    [[nodiscard]] const std::vector<LoadableLevel>& PlayedCutscenes() const noexcept { return _playedCutscenes; }
    [[nodiscard]] CutsceneFadeInOut* LoadedFadeController() const noexcept { return _loadedFadeController.Get(); }
    // Called by a fade overlay that goes away.
    void ForgetFadeController(const CutsceneFadeInOut& overlay) noexcept;

protected:
    void OnInstanceAwake() override;
    void OnInstanceDestroy() override;

private:
    Core::Sequence LoadSettings();
    Core::Sequence Run(LoadableLevel key, Music::LevelMusicTitle nextLevelMusic);

    Core::Handle<CutsceneFadeInOut> _loadedFadeController;
    Core::Task<std::shared_ptr<const CutscenesListSO>> _opHandle;
    std::vector<LoadableLevel> _playedCutscenes;
    std::shared_ptr<const CutscenesListSO> _data;
    bool _dataLoaded = false;
    bool _requestRunning = false;
    Core::Subscription _sceneLoaded;
};

} // namespace Brindlecove::Cutscenes
