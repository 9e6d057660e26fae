// SPDX-License-Identifier: MIT
#include "game/flow/player/menu_hooks.hpp"

#include <utility>

namespace Brindlecove::Flow {

namespace {
// Forwards on/off requests to two replaceable handlers, each kept in a function-local static that
// is created on first use.
std::function<void(bool)>& Blur()
{
    static std::function<void(bool)> handler;
    return handler;
}
std::function<void(bool)>& MenuButton()
{
    static std::function<void(bool)> handler;
    return handler;
}
void Call(const std::function<void(bool)>& handler, bool value)
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (handler)
        handler(value);
}
} // namespace

// Replaces the earlier handler; passing an empty function turns the requests back into no-ops.
void MenuHooks::SetBackgroundBlur(std::function<void(bool)> handler) { Blur() = std::move(handler); }
void MenuHooks::SetGameMenuButton(std::function<void(bool)> handler) { MenuButton() = std::move(handler); }
void MenuHooks::EnableBlur() { Call(Blur(), true); }
void MenuHooks::DisableBlur() { Call(Blur(), false); }
void MenuHooks::ShowGameMenuButton() { Call(MenuButton(), true); }
void MenuHooks::HideGameMenuButton() { Call(MenuButton(), false); }

} // namespace Brindlecove::Flow
