// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/fwd.hpp"

namespace Brindlecove::Matchmaker {
class StartGameManager;
}

namespace Brindlecove::Content {

// What the program hands the menu scene: where the matchmaker is and the
// start orchestration's settings.
struct MainSceneSettings {
    std::vector<std::string> matchmakerEndpoints;
    // MatchmakerManager::ensureLocalServer (the program's local server keeper).
    std::function<bool()> ensureLocalServer;
    std::string supportContactAddress;
    // Last touches on the start orchestration (a fade before the first scene...).
    std::function<void(Matchmaker::StartGameManager&)> configureStartGame;
    // Where the translations are (languages.json and the tables); the first
    // menu of a run loads them when the program has not.
    std::filesystem::path localizationFolder = DefaultLocalizationFolder();

    [[nodiscard]] static std::filesystem::path DefaultLocalizationFolder();
};

inline constexpr const char* MainSceneName = "Main";

// The main menu: backdrop, blur, every screen of the menu handler with its
// lobby and character-choice pieces, the lobby client and the start
// orchestration. Images are keys under content/ ("menu/backdrop").
void BuildMainScene(Core::Scene& scene, const MainSceneSettings& settings);
// Registers BuildMainScene as "Main".
void RegisterMainScene(Core::SceneManager& scenes, MainSceneSettings settings);

} // namespace Brindlecove::Content
