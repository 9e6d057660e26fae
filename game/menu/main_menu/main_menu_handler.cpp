// SPDX-License-Identifier: MIT
#include "game/menu/main_menu/main_menu_handler.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/platform/platform.hpp"
#include "game/flow/player/menu_hooks.hpp"
#include "game/menu/modals/background_blur.hpp"
#include "game/menu/modals/modal_manager.hpp"
#include "game/services/detect_first_open.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove {

namespace {

// Switches the menu between its screens: every GoTo method ends in GoToScreen, which hides all
// ten, shows one, sets the blur and remembers the screen in _lastOpened. Modals reach the menu
// through hooks that hide the screens and later show _lastOpened again. Each scene load while the
// menu is enabled resets it, and only the scene "Main" opens the main menu afterwards. Objects are
// held as handles, and an empty one is skipped when switching.
void SetActive(const Core::Handle<Core::GameObject>& object, bool active)
{
    if (auto* o = object.Get())
        o->SetActive(active);
}

} // namespace

std::array<MainMenuHandler::ObjectRef*, 10> MainMenuHandler::Screens() noexcept
{
    return {&options, &demoWelcome, &mainMenu, &credits, &moreGames, &playCoop, &createGame, &joinGame,
            &joinGamePrompt, &chooseCharacter};
}

Core::GameObject* MainMenuHandler::VisibleScreen() noexcept
{
    for (ObjectRef* screen : Screens())
        if (auto* o = screen->Get(); o && o->ActiveSelf())
            return o;
    return nullptr;
}

void MainMenuHandler::OnInstanceAwake()
{
    Flow::MenuHooks::SetBackgroundBlur([](bool enabled) {
        if (enabled)
            UI::BackgroundBlur::Enable();
        else
            UI::BackgroundBlur::Disable();
    });
    UI::ModalManager::SetMenuHooks(
        [] {
            // The instance is looked up at the time of the call and not captured, so the hook does
            // nothing when there is no menu.
            if (MainMenuHandler* menu = Instance())
                menu->HideAllMenus();
        },
        [] {
            if (MainMenuHandler* menu = Instance())
                menu->OpenPreviouslyClosed();
        });
}

void MainMenuHandler::OnInstanceDestroy()
{
    // Only the modal hooks are taken back; the blur hook captures nothing of this menu and stays
    // set.
    UI::ModalManager::SetMenuHooks({}, {});
}

void MainMenuHandler::OnEnable()
{
    _sceneLoaded = GetEngine().Scenes().OnSceneLoaded().Subscribe(
        [this](Core::Scene& scene, Core::LoadSceneMode) { OnSceneLoaded(scene); });
}

void MainMenuHandler::OnDisable() { _sceneLoaded.Unsubscribe(); }

void MainMenuHandler::OnSceneLoaded(Core::Scene& scene)
{
    // Done before the name check, so loading any other scene leaves the screens, background and
    // music off.
    Reset();
    if (scene.Name() != "Main")
        return;
    try {
        // A missing background is turned into a logged warning, and the main menu opens all the
        // same.
        if (auto* o = background.Get())
            o->SetActive(true);
        else
            throw std::runtime_error("the menu has no background object");
    } catch (const std::exception& error) {
        Logger::Exception("Failed enabling the background...", error, ExceptionSeverity::Warn);
    }
    GoToMainMenu();
}

void MainMenuHandler::Start()
{
    if (Utils::DetectFirstOpen::IsFirstOpen()) {
        // Unlike GoToMainMenu, this path does not switch on the background and music itself.
        GoToScreen(demoWelcome, true);
    } else {
        HideAllMenus();
        GoToMainMenu();
    }
    Utils::DetectFirstOpen::GetOrCreate();
}

void MainMenuHandler::GoToScreen(const ObjectRef& screen, bool enableBlur)
{
    // A copy: `screen` may be _lastOpened itself.
    const ObjectRef target = screen;
    // Hides all screens and not just _lastOpened, so at most one stays on even if another was
    // activated from outside.
    HideAllMenus();
    SetActive(target, true);
    if (enableBlur)
        UI::BackgroundBlur::Enable();
    else
        UI::BackgroundBlur::Disable();
    // HideAllMenus leaves this value alone, which is what lets a modal hide the screens and bring
    // the same one back.
    _lastOpened = target;
    if (startGameManager.IsValid()) {
        // The manager is active only on the screens listed in startGameManagerEnabled. The
        // validity test keeps an unset list entry from matching an unset target.
        const bool enabled = std::any_of(startGameManagerEnabled.begin(), startGameManagerEnabled.end(),
                                         [&](const ObjectRef& s) { return s.IsValid() && s == target; });
        startGameManager->SetActive(enabled);
    }
}

void MainMenuHandler::GoToMainMenu()
{
    SetActive(background, true);
    SetActive(music, true);
    GoToScreen(mainMenu, false);
}

void MainMenuHandler::GoToDemoWelcome() { GoToScreen(demoWelcome, true); }
void MainMenuHandler::GoToOptions() { GoToScreen(options, true); }
void MainMenuHandler::GoToCredits() { GoToScreen(credits, false); }
void MainMenuHandler::GoToMoreGames() { GoToScreen(moreGames, true); }
void MainMenuHandler::GoToJoinGamePrompt() { GoToScreen(joinGamePrompt, true); }
void MainMenuHandler::GoToPlayCoop() { GoToScreen(playCoop, true); }
void MainMenuHandler::GoToChooseCharacter() { GoToScreen(chooseCharacter, true); }
void MainMenuHandler::GoToCreateGame() { GoToScreen(createGame, true); }
void MainMenuHandler::GoToJoinGame() { GoToScreen(joinGame, true); }

void MainMenuHandler::HideAllMenus()
{
    for (ObjectRef* screen : Screens()) {
        try {
            SetActive(*screen, false);
        } catch (const std::exception& error) {
            // One broken screen must not keep the others on.
            Logger::Exception("Failed hiding a menu screen", error, ExceptionSeverity::Warn);
        }
    }
}

// Leaves the blur as it is, and does nothing if no screen has been opened yet.
void MainMenuHandler::OpenPreviouslyClosed() { SetActive(_lastOpened, true); }

void MainMenuHandler::Reset()
{
    HideAllMenus();
    for (ObjectRef* object : {&fadeOverlay, &background, &music}) {
        try {
            SetActive(*object, false);
        } catch (const std::exception& error) {
            Logger::Exception("Failed resetting the menu", error, ExceptionSeverity::Warn);
        }
    }
}

void MainMenuHandler::QuitGame() { Platform::Quit(); }

} // namespace Brindlecove
