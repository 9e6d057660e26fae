// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"
#include "engine/input/pointer_events.hpp"

namespace Brindlecove::Animation {
class Animator;
}
namespace Brindlecove::Effects {
class EffectSequence;
}
namespace Brindlecove::Render {
class RendererComponent;
}

namespace Brindlecove::UI {

// The in-game menu of a level: the corner button, the small menu with the
// options and the exit confirmation, the curtain that falls before the
// return to the main menu, and the switch between the level's two views.
class GameMenuHandler final : public Core::Component {
public:
    static constexpr std::string_view NavigationTag = "Navigation";
    // The level's hud (hints and draw buttons, tutorial captions) goes while
    // the menu or its options are open: drawn sharp over the blur it reads as
    // part of the menu and takes its clicks.
    static constexpr std::string_view HudTag = "Hud";
    // The curtain takes this long to close before the menu scene loads.
    static constexpr double ReturnDelaySeconds = 2.0;

    Core::Handle<Effects::EffectSequence> fadeToBlackFeedback;
    Core::Handle<Effects::EffectSequence> fadeFromBlackFeedback;
    Core::Handle<Core::GameObject> currentLevelView;
    Core::Handle<Core::GameObject> level1View;
    Core::Handle<Core::GameObject> button;
    Core::Handle<Core::GameObject> menu;
    Core::Handle<Core::GameObject> options;
    Core::Handle<Core::GameObject> exitModal;
    Core::Handle<Core::GameObject> returnCanvas;
    // Takes every click while the curtain falls.
    Core::Handle<Core::GameObject> returnImage;
    Core::Handle<Effects::EffectSequence> returnAnimation;
    Core::Handle<Core::GameObject> _navigation;
    Core::Handle<Core::GameObject> _hud;

    void OpenMenu();
    void CloseMenu();
    void ShowOptions();
    void HideOptions();
    void ShowExitModal();
    void HideExitModal();
    void ReturnToMainMenu();
    void ShowButton();
    void HideButton();
    void ShowNavigation();
    void HideNavigation();
    void ShowLevel1View();
    void ShowCurrentLevelView();
    static void CloseAllZooms();
    // Escape: opens the menu where its button shows, and closes what is open
    // one step at a time (the exit question or the options back to the menu,
    // the menu back to the level); nothing while the curtain falls.
    void Escape();

    [[nodiscard]] bool IsReturning() const noexcept { return _returning.IsRunning(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Core::Sequence RunReturn();
    Core::Sequence RunShowLevel1View();
    Core::Sequence RunShowCurrentLevelView();
    Core::SequenceHandle _returning;
    Core::SequenceHandle _switchingView;
};

// The corner button that opens the in-game menu.
class GameMenuButton final : public Core::Component, public Input::IPointerHandler {
public:
    static constexpr std::string_view HOVERED = "hovered";
    enum class Variant : int { OpenOptions = 0 };

    Variant variant = Variant::OpenOptions;
    Core::Handle<Animation::Animator> animator;
    Core::Handle<GameMenuHandler> optionsHandler;

    void OnPointerEnter(const Input::PointerEventData& data) override;
    void OnPointerExit(const Input::PointerEventData& data) override;
    void OnPointerClick(const Input::PointerEventData& data) override;
};

} // namespace Brindlecove::UI
