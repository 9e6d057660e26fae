// SPDX-License-Identifier: MIT
#include "content/menu/game_menu/game_menu_prefab.hpp"

#include "content/menu/main/menu_widgets.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/scene.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "engine/effects/standard_effects.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/camera_component.hpp"
#include "engine/render/text_renderer.hpp"
#include "game/interaction/pointer/press_utilities.hpp"
#include "game/menu/modals/background_blur.hpp"
#include "game/menu/options/screens.hpp"
#include "game/menu/ui/buttons.hpp"
#include "game/menu/ui/cancel_shortcut.hpp"
#include "game/menu/ui/game_menu.hpp"

namespace Brindlecove::Content {

using namespace MenuWidgets;
using Core::GameObject;
using Core::Handle;
using Core::Vec2;

namespace {

// Above the level and its close-ups, below the modals.
constexpr int MenuLayer = 600;

// Puts a sequence with one fade of `target` to the alpha `to` on a new child of `owner`. It only
// prepares the fade: the caller stores the sequence where it will be started from, as the blur
// does with its show and hide feedback.
Effects::EffectSequence& Fade(GameObject& owner, const char* name, Handle<Render::RendererComponent> target, float to,
                              float seconds)
{
    auto& sequence = owner.CreateChild(name).AddComponent<Effects::EffectSequence>();
    auto& fade = sequence.Add<Effects::ColorFade>();
    fade.target = target;
    fade.toAlpha = to;
    fade.duration = seconds;
    return sequence;
}

// Overwrites the layer of the renderers and pointer targets below `object` but leaves their
// sorting orders alone, so what was in front within the menu stays in front. Both kinds must move
// together, or a button could be drawn above a level device that still gets its click. The panels
// are hidden when this runs, hence the `true` in both searches.
void Lift(GameObject& object, int layer)
{
    for (auto* renderer : object.GetComponentsInChildren<Render::RendererComponent>(true))
        renderer->sortingLayer = layer;
    for (auto* target : object.GetComponentsInChildren<Input::PointerTarget>(true))
        target->sortingLayer = layer;
}

// While a panel of the menu is open the blurred level behind it takes no
// click: a click beside the panel would otherwise reach the level's devices.
void BlockTheLevel(GameObject& panel)
{
    auto& blocker = panel.CreateChild("LevelBlocker").AddComponent<Input::PointerTarget>();
    blocker.layer = Input::PointerLayer::Interface;
    blocker.size = {19.2f, 10.8f};
    // Far below the panel's own buttons, which share its layer once Lift has run; with a higher
    // order it would take their clicks as well.
    blocker.sortingOrder = -10;
}

GameObject& Panel(GameObject& parent, const char* name, Vec2 size, const char* titleKey)
{
    auto& panel = parent.CreateChild(name, false);
    BlockTheLevel(panel);
    Paper(panel, size, {0, 0});
    // The title hangs 0.7 below the top edge: a panel 5.6 high puts it at 5.6 / 2 - 0.7 = 2.1, the
    // exit panel with 4.4 at 1.5.
    Label(panel, "Title", titleKey, {0, size.y / 2 - 0.7f}, 0.55f, Ink);
    return panel;
}

} // namespace

// The parts are built under one root and their handles stored on the handler, while the buttons
// and Escape call the handler's operations. Call it after the level has placed its own blur, since
// the search below decides whether the menu makes one.
UI::GameMenuHandler& BuildGameMenu(Core::Scene& scene)
{
    auto& root = scene.CreateObject("GameMenu");
    root.AddComponent<StayOnScreen>();
    auto& handler = root.AddComponent<UI::GameMenuHandler>();
    const Handle<UI::GameMenuHandler> h(handler);
    root.AddComponent<UI::CancelShortcut>().onCancel.SubscribeForever([h] {
        if (auto* menu = h.Get())
            menu->Escape();
    });
    // Turns a handler operation into a click callback. The handle and the operation are captured
    // by value because the callbacks outlive this function, and a click after the handler is gone
    // does nothing.
    auto call = [h](void (UI::GameMenuHandler::*operation)()) {
        return [h, operation] {
            if (auto* menu = h.Get())
                (menu->*operation)();
        };
    };

    // A level without a blur of its own gets one with the menu.
    bool hasBlur = false;
    // Must run before the menu's own blur is created, as the new root is among the objects
    // searched.
    for (const auto& object : scene.RootObjects())
        hasBlur = hasBlur || object->GetComponentInChildren<UI::BackgroundBlur>(true) != nullptr;
    if (!hasBlur) {
        auto& blurObject = root.CreateChild("BackgroundBlur");
        auto& panel = blurObject.AddComponent<Render::BlurPanel>();
        panel.size = {19.2f, 10.8f};
        panel.blurRadius = 0.12f;
        // Starts fully transparent; the two fades below move it between alpha 0 and 0.45.
        panel.SetColor(Render::WithAlpha(Ink, 0.0f));
        panel.sortingLayer = MenuLayer - 1;
        auto& blur = blurObject.AddComponent<UI::BackgroundBlur>();
        blur.showFeedback = Fade(blurObject, "Show", panel, 0.45f, 0.25f);
        blur.hideFeedback = Fade(blurObject, "Hide", panel, 0.0f, 0.25f);
    }

    auto& button = root.CreateChild("MenuButton");
    auto& corner = IconOnly(button, "Icon", "menu/icon_menu", {-8.9f, 4.7f}, 0.9f);
    auto& menuButton = corner.GetGameObject().AddComponent<UI::GameMenuButton>();
    menuButton.optionsHandler = handler;
    handler.button = button.GetHandle();

    auto& menu = Panel(root, "Menu", {6.0f, 5.6f}, "UI_GAME_MENU_TITLE");
    TextButton(menu, "Resume", "UI_GAME_MENU_RESUME", {0, 1.0f}, {4.2f, 0.9f}, Accent)
        .OnButtonClick.SubscribeForever(call(&UI::GameMenuHandler::CloseMenu));
    TextButton(menu, "Options", "UI_MENU_OPTIONS", {0, -0.1f}, {4.2f, 0.9f}, PaperColor)
        .OnButtonClick.SubscribeForever(call(&UI::GameMenuHandler::ShowOptions));
    TextButton(menu, "Exit", "UI_GAME_MENU_EXIT", {0, -1.2f}, {4.2f, 0.9f}, PaperColor)
        .OnButtonClick.SubscribeForever(call(&UI::GameMenuHandler::ShowExitModal));
    handler.menu = menu.GetHandle();

    auto& options = root.CreateChild("Options", false);
    // This page is not made by Panel, so it needs its blocker added here.
    BlockTheLevel(options);
    UI::BuildOptionsScreen(options);
    BackButton(options, {-7.8f, 4.4f}, call(&UI::GameMenuHandler::HideOptions));
    handler.options = options.GetHandle();

    auto& exit = Panel(root, "ExitModal", {9.0f, 4.4f}, "UI_GAME_MENU_EXIT");
    Label(exit, "Question", "UI_EXIT_CONFIRM", {0, 0.2f}, 0.4f, Ink).boxSize = {8.0f, 1.4f};
    TextButton(exit, "Yes", "UI_YES", {-1.8f, -1.3f}, {3.0f, 0.9f}, Accent)
        .OnButtonClick.SubscribeForever(call(&UI::GameMenuHandler::ReturnToMainMenu));
    TextButton(exit, "No", "UI_NO", {1.8f, -1.3f}, {3.0f, 0.9f}, PaperColor)
        .OnButtonClick.SubscribeForever(call(&UI::GameMenuHandler::HideExitModal));
    handler.exitModal = exit.GetHandle();
    // Comes after the panels, so that it reaches their parts, and before the curtain and the view
    // fades, which keep the layers given to them below.
    Lift(root, MenuLayer);

    // The curtain of the return: it takes every click while it falls (2 s).
    auto& curtainCanvas = root.CreateChild("ReturnCanvas", false);
    auto& curtain = curtainCanvas.CreateChild("ReturnImage");
    auto& black = curtain.AddComponent<Render::FadeOverlay>();
    black.sortingLayer = FadeLayer;
    auto& blocker = curtain.AddComponent<Input::PointerTarget>();
    blocker.layer = Input::PointerLayer::Interface;
    blocker.size = {19.2f, 10.8f};
    blocker.sortingLayer = FadeLayer;
    auto& fall = curtainCanvas.CreateChild("ReturnAnimation").AddComponent<Effects::EffectSequence>();
    auto& fade = fall.Add<Effects::ColorFade>();
    fade.target = black;
    fade.mode = Effects::ColorFade::Mode::Color;
    fade.fromColor = Render::kClear;
    fade.toColor = Render::kBlack;
    // Tied to the handler's constant instead of a number of its own, so the two cannot drift
    // apart.
    fade.duration = static_cast<float>(UI::GameMenuHandler::ReturnDelaySeconds);
    handler.returnCanvas = curtainCanvas.GetHandle();
    handler.returnImage = curtain.GetHandle();
    handler.returnAnimation = fall;

    // The fades between the level's two views.
    auto& views = root.CreateChild("ViewFade");
    auto& shade = views.AddComponent<Render::FadeOverlay>();
    // One layer below the curtain, so the return covers a view change still in progress. This
    // shade has no pointer target, so it does not take clicks as the curtain does.
    shade.sortingLayer = FadeLayer - 1;
    auto& toBlack = views.CreateChild("ToBlack").AddComponent<Effects::EffectSequence>();
    auto& down = toBlack.Add<Effects::ColorFade>();
    // Both sequences drive the same shade and set no starting color, unlike the curtain's fall.
    down.target = shade;
    down.mode = Effects::ColorFade::Mode::Color;
    down.toColor = Render::kBlack;
    down.duration = 0.4f;
    auto& fromBlack = views.CreateChild("FromBlack").AddComponent<Effects::EffectSequence>();
    auto& up = fromBlack.Add<Effects::ColorFade>();
    up.target = shade;
    up.mode = Effects::ColorFade::Mode::Color;
    up.toColor = Render::kClear;
    up.duration = 0.4f;
    handler.fadeToBlackFeedback = toBlack;
    handler.fadeFromBlackFeedback = fromBlack;
    return handler;
}

} // namespace Brindlecove::Content
