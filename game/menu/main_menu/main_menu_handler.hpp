// SPDX-License-Identifier: MIT
#pragma once

#include <array>
#include <vector>

#include "engine/core/event.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/single_instance.hpp"

namespace Brindlecove {

// The main menu scene's screen switcher: at most one full-screen panel
// ("screen") shows at a time, with the background blur behind every screen
// but the main menu and the credits. Modals hide the screens and bring the
// last one back when they close.
class MainMenuHandler final : public Core::SingleInstance<MainMenuHandler> {
public:
    using ObjectRef = Core::Handle<Core::GameObject>;

    ObjectRef background;
    ObjectRef music;
    ObjectRef startGameManager;
    std::vector<ObjectRef> startGameManagerEnabled;
    ObjectRef options, demoWelcome, mainMenu, credits, moreGames, playCoop, createGame, joinGame, joinGamePrompt,
        chooseCharacter;
    ObjectRef fadeOverlay;
    ObjectRef _lastOpened;

    void GoToScreen(const ObjectRef& screen, bool enableBlur);
    void GoToMainMenu();
    void GoToDemoWelcome();
    void GoToOptions();
    void GoToCredits();
    void GoToMoreGames();
    void GoToJoinGamePrompt();
    void GoToPlayCoop();
    void GoToChooseCharacter();
    void GoToCreateGame();
    void GoToJoinGame();
    void HideAllMenus();
    void OpenPreviouslyClosed();
    void Reset();
    void QuitGame();

    // The ten screens in their settings order.
    [[nodiscard]] std::array<ObjectRef*, 10> Screens() noexcept;
    // The screen now shown, or nullptr when none is (a modal hides them).
    [[nodiscard]] Core::GameObject* VisibleScreen() noexcept;

protected:
    void OnInstanceAwake() override;
    void OnInstanceDestroy() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    void OnSceneLoaded(Core::Scene& scene);
    Core::Subscription _sceneLoaded;
};

} // namespace Brindlecove
