// SPDX-License-Identifier: MIT
#pragma once

#include <functional>

namespace Brindlecove::Flow {

// What the game flow asks of the menus without depending on them: the
// translucent blur behind close-ups and the in-game menu button with the
// navigation. The menus install the handlers while they exist; until then
// the calls do nothing.
class MenuHooks {
public:
    static void SetBackgroundBlur(std::function<void(bool enabled)> handler);
    static void SetGameMenuButton(std::function<void(bool shown)> handler);

    static void EnableBlur();
    static void DisableBlur();
    static void ShowGameMenuButton();
    static void HideGameMenuButton();
};

} // namespace Brindlecove::Flow
