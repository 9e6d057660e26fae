// SPDX-License-Identifier: MIT
#include "game/flow/views/zoom_handler.hpp"

#include <algorithm>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/effects/effect_sequence.hpp"
#include "game/flow/player/menu_hooks.hpp"

namespace Brindlecove {

namespace {
// Awake adds each handler to this shared list and OnDestroy takes it out again. FindActiveAndHide
// searches only here, so a close-up whose Awake has not run is not found.
std::vector<Core::Handle<ZoomHandler>>& All()
{
    static std::vector<Core::Handle<ZoomHandler>> handlers;
    return handlers;
}
} // namespace

void ZoomHandler::Awake() { All().emplace_back(this); }

void ZoomHandler::OnDestroy()
{
    auto& all = All();
    // Handles that no longer resolve are dropped in the same pass, so they do not pile up.
    std::erase_if(all, [this](const Core::Handle<ZoomHandler>& h) { return !h.IsValid() || h.Get() == this; });
}

void ZoomHandler::Start()
{
    // Runs while _optionsHandler is still false, so this first Hide leaves the menu button alone.
    // If the object was active, it still lifts the blur and runs onCloseCallback.
    Hide();
    _optionsHandler = true;
}

void ZoomHandler::Show()
{
    GetGameObject().SetActive(true);
    if (_optionsHandler)
        Flow::MenuHooks::HideGameMenuButton();
    Flow::MenuHooks::EnableBlur();
    if (Effects::EffectSequence* feedback = onOpenFeedback.Get())
        feedback->Play();
    if (onOpenCallback)
        onOpenCallback();
}

void ZoomHandler::Hide()
{
    // Closing twice must not run the hooks and onCloseCallback again.
    if (!GetGameObject().ActiveSelf())
        return;
    GetGameObject().SetActive(false);
    if (_optionsHandler)
        Flow::MenuHooks::ShowGameMenuButton();
    Flow::MenuHooks::DisableBlur();
    if (onCloseCallback)
        onCloseCallback();
}

void ZoomHandler::ShowZoomButtons()
{
    if (Core::GameObject* buttons = zoomButtons.Get())
        buttons->SetActive(true);
}

void ZoomHandler::HideZoomButtons()
{
    if (Core::GameObject* buttons = zoomButtons.Get())
        buttons->SetActive(false);
}

void ZoomHandler::FindActiveAndHide()
{
    // Iterates over a copy, because onCloseCallback inside Hide may create or destroy handlers and
    // so change the list.
    const auto handlers = All();
    for (const auto& handle : handlers)
        if (ZoomHandler* handler = handle.Get(); handler != nullptr && handler->GetGameObject().ActiveInHierarchy()) {
            handler->Hide();
            return;
        }
}

} // namespace Brindlecove
