// SPDX-License-Identifier: MIT
#include "game/menu/options/overlay_page.hpp"

#include <utility>

#include "engine/core/game_object.hpp"
#include "engine/core/handle.hpp"
#include "engine/input/pointer_target.hpp"
#include "engine/render/renderer_component.hpp"
#include "game/menu/options/widgets.hpp"
#include "game/menu/ui/cancel_shortcut.hpp"

namespace Brindlecove::UI::OverlayPage {

namespace W = Widgets;

namespace {
// The page's art and click targets sit this many orders above the options.
constexpr int PageOrder = 20;
} // namespace

// The page is created inactive, so whatever the caller adds before Finish is assembled out of
// sight; opening it later is the caller's SetActive(true).
Core::GameObject& Begin(Core::GameObject& parent, const std::string& name, const std::string& titleKey)
{
    auto& page = parent.CreateChild(name, false);
    auto& shade = W::Sprite(page, "Shade", {0.0f, 0.0f}, {19.2f, 10.8f}, "menu/options/shade", -1);
    // The click area spans the full 19.2 by 10.8 frame and has no action, so a click beside the
    // panel ends here.
    W::MakeClickable(shade, {19.2f, 10.8f});
    W::Sprite(page, "Panel", {0.0f, 0.3f}, {12.6f, 9.6f}, "menu/options/panel", 0);
    W::Label(page, "Title", {0.0f, 4.25f}, 0.6f, titleKey, true);
    return page;
}

void Close(Core::GameObject& page) { page.SetActive(false); }

void Finish(Core::GameObject& page, Core::Vec2 backAt, std::function<void()> onEscape)
{
    // The close action holds a handle instead of a reference, so running it after the page is gone
    // does nothing.
    const Core::Handle<Core::GameObject> handle = page.GetHandle();
    const auto close = [handle] {
        if (Core::GameObject* p = handle.Get())
            Close(*p);
    };
    W::Button(page, "BackButton", backAt, {3.4f, 0.6f}, "menu/options/button", "UI_BACK", true, close);
    auto& shortcut = page.AddComponent<CancelShortcut>();
    shortcut.overlay = true;
    shortcut.onCancel.SubscribeForever(onEscape ? std::move(onEscape) : std::function<void()>(close));
    // The lift is added to each order, so it must run once, after all content exists: shade -1
    // becomes 19, panel 0 becomes 20, a label 5 becomes 25. Anything added later would stay at the
    // options' own level.
    for (auto* renderer : page.GetComponentsInChildren<Render::RendererComponent>(true))
        renderer->sortingOrder += PageOrder;
    // Click targets rise by the same amount as the art, which keeps click priority in step with
    // what is drawn on top.
    for (auto* target : page.GetComponentsInChildren<Input::PointerTarget>(true))
        target->sortingOrder += PageOrder;
}

} // namespace Brindlecove::UI::OverlayPage
