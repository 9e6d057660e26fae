// SPDX-License-Identifier: MIT
#include "game/menu/ui/game_menu.hpp"

#include "engine/animation/animator.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/input/pointer_target.hpp"
#include "game/flow/player/menu_hooks.hpp"
#include "game/flow/player/player.hpp"
#include "game/flow/views/zoom_handler.hpp"
#include "game/menu/modals/background_blur.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::UI {

namespace {

// Runs a level's in-game menu by switching scene objects on and off, and swaps the two level views
// behind a fade. Menu steps go through SetActive, which skips an empty handle, so a scene may
// leave panels unwired. The hud and navigation are found by tag when first hidden, and their
// handles are kept so that the matching show step can bring them back. Work that takes time runs
// as sequences: the handles _returning and _switchingView let a running one block or be replaced
// by the next request. GameMenuButton feeds pointer events in, and the menu hooks let other code
// hide the button or blur the background.
void SetActive(const Core::Handle<Core::GameObject>& object, bool active)
{
    if (auto* o = object.Get())
        o->SetActive(active);
}

// Searches depth first through the loaded scenes and returns the first match, or null without an
// engine. Inactive objects are matched too; only the object itself being marked for destruction
// rules it out, and its children are still searched.
Core::GameObject* FindTagged(std::string_view tag)
{
    Core::Engine* engine = Core::Engine::TryCurrent();
    if (engine == nullptr)
        return nullptr;
    struct Walk {
        static Core::GameObject* In(Core::GameObject& object, std::string_view tag)
        {
            if (object.Tag() == tag && !object.IsPendingDestroy())
                return &object;
            for (const auto& child : object.Children())
                if (auto* found = In(*child, tag))
                    return found;
            return nullptr;
        }
    };
    for (Core::Scene* scene : engine->Scenes().LoadedScenes())
        for (const auto& root : scene->RootObjects())
            if (auto* found = Walk::In(*root, tag))
                return found;
    return nullptr;
}

} // namespace

void GameMenuHandler::OnEnable()
{
    // Close-ups of the level hide the menu button and blur through these.
    Flow::MenuHooks::SetBackgroundBlur([](bool enabled) {
        if (enabled)
            BackgroundBlur::Enable();
        else
            BackgroundBlur::Disable();
    });
    // The hook holds a handle rather than a raw pointer, so a call that comes after the handler is
    // gone finds null and does nothing.
    Flow::MenuHooks::SetGameMenuButton([self = Core::Handle<GameMenuHandler>(this)](bool shown) {
        if (auto* handler = self.Get()) {
            if (shown)
                handler->ShowButton();
            else
                handler->HideButton();
        }
    });
}

// Only the button hook is tied to this handler. The blur hook captures nothing and stays
// registered.
void GameMenuHandler::OnDisable() { Flow::MenuHooks::SetGameMenuButton({}); }

void GameMenuHandler::OpenMenu()
{
    // This hides the navigation along with the corner button; CloseMenu brings both back through
    // ShowButton.
    HideButton();
    if (Core::GameObject* hud = FindTagged(HudTag)) {
        _hud = hud;
        hud->SetActive(false);
    }
    SetActive(menu, true);
    // The menu opens on its first page even if the options were left active.
    SetActive(options, false);
    BackgroundBlur::Enable();
}

void GameMenuHandler::CloseMenu()
{
    ShowButton();
    SetActive(_hud, true);
    SetActive(menu, false);
    BackgroundBlur::Disable();
}

void GameMenuHandler::ShowOptions()
{
    SetActive(options, true);
    SetActive(menu, false);
}

void GameMenuHandler::HideOptions()
{
    SetActive(options, false);
    SetActive(menu, true);
}

void GameMenuHandler::ShowExitModal()
{
    SetActive(exitModal, true);
    SetActive(menu, false);
}

void GameMenuHandler::HideExitModal()
{
    SetActive(exitModal, false);
    SetActive(menu, true);
}

// The innermost page is tested first. With the options showing, one press returns to the menu and
// a second closes it. When a close-up has hidden the button and no page is open, no branch matches
// and the press does nothing.
void GameMenuHandler::Escape()
{
    const auto shown = [](const Core::Handle<Core::GameObject>& object) {
        const Core::GameObject* o = object.Get();
        return o != nullptr && o->ActiveSelf();
    };
    if (IsReturning())
        return;
    if (shown(exitModal))
        HideExitModal();
    else if (shown(options))
        HideOptions();
    else if (shown(menu))
        CloseMenu();
    else if (shown(button))
        OpenMenu();
}

void GameMenuHandler::HideButton()
{
    SetActive(button, false);
    HideNavigation();
}

void GameMenuHandler::ShowButton()
{
    SetActive(button, true);
    ShowNavigation();
}

void GameMenuHandler::HideNavigation()
{
    // A scene without navigation keeps the one remembered earlier, if any.
    if (Core::GameObject* navigation = FindTagged(NavigationTag)) {
        _navigation = navigation;
        navigation->SetActive(false);
    }
}

void GameMenuHandler::ShowNavigation() { SetActive(_navigation, true); }

void GameMenuHandler::ReturnToMainMenu()
{
    // A second request during the delay is dropped, so the wait does not start over and the player
    // is asked to leave once.
    if (_returning.IsRunning())
        return;
    _returning = StartSequence(RunReturn());
}

Core::Sequence GameMenuHandler::RunReturn()
{
    SetActive(returnCanvas, true);
    if (auto* image = returnImage.Get()) {
        image->SetActive(true);
        if (auto* target = image->GetComponent<Input::PointerTarget>()) {
            target->layer = Input::PointerLayer::Interface;
            target->sortingLayer = 950;
        }
    }
    if (auto* animation = returnAnimation.Get())
        animation->Play();
    co_await Core::WaitSeconds{ReturnDelaySeconds};
    // The player is looked up after the wait, not before it, because it may have changed or gone
    // in those two seconds.
    if (Player* player = Player::localPlayer())
        player->ReturnToMainMenu();
}

// Hides the zooms that are active in the hierarchy. An exception from one Hide ends the loop and
// is logged, so ShowLevel1View still goes on to switch the view.
void GameMenuHandler::CloseAllZooms()
{
    try {
        Core::Engine* engine = Core::Engine::TryCurrent();
        if (engine == nullptr)
            return;
        for (Core::Scene* scene : engine->Scenes().LoadedScenes())
            for (const auto& root : scene->RootObjects())
                for (ZoomHandler* zoom : root->GetComponentsInChildren<ZoomHandler>(true))
                    if (zoom->GetGameObject().ActiveInHierarchy())
                        zoom->Hide();
    } catch (const std::exception& error) {
        Logger::Exception("Failed closing all zooms", error, ExceptionSeverity::Error);
    }
}

void GameMenuHandler::ShowLevel1View()
{
    CloseAllZooms();
    // Stopping the earlier switch keeps two sequences from setting the same views in turn and
    // leaving the wrong one active.
    _switchingView.Stop();
    _switchingView = StartSequence(RunShowLevel1View());
}

void GameMenuHandler::ShowCurrentLevelView()
{
    _switchingView.Stop();
    _switchingView = StartSequence(RunShowCurrentLevelView());
}

namespace {

// An empty handle finishes at once, so the views still swap when no fade is wired. The handle is
// taken by value because a coroutine keeps its own copy of such a parameter across suspensions.
Core::Sequence PlayAndWait(Core::Handle<Effects::EffectSequence> feedback)
{
    if (auto* sequence = feedback.Get())
        co_await sequence->PlayAndWait();
}

} // namespace

Core::Sequence GameMenuHandler::RunShowLevel1View()
{
    co_await PlayAndWait(fadeToBlackFeedback);
    // The swap sits between the two fades, so it happens only after the fade to black has been
    // waited for.
    SetActive(level1View, true);
    SetActive(currentLevelView, false);
    co_await PlayAndWait(fadeFromBlackFeedback);
}

Core::Sequence GameMenuHandler::RunShowCurrentLevelView()
{
    co_await PlayAndWait(fadeToBlackFeedback);
    SetActive(level1View, false);
    SetActive(currentLevelView, true);
    co_await PlayAndWait(fadeFromBlackFeedback);
}

void GameMenuButton::OnPointerEnter(const Input::PointerEventData&)
{
    if (auto* a = animator.Get())
        a->SetBool(HOVERED, true);
}

void GameMenuButton::OnPointerExit(const Input::PointerEventData&)
{
    if (auto* a = animator.Get())
        a->SetBool(HOVERED, false);
}

void GameMenuButton::OnPointerClick(const Input::PointerEventData&)
{
    // The click opens the menu page; the options stay hidden until ShowOptions.
    if (variant == Variant::OpenOptions)
        if (auto* handler = optionsHandler.Get())
            handler->OpenMenu();
}

} // namespace Brindlecove::UI
