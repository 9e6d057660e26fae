// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string>

#include "engine/core/math.hpp"

namespace Brindlecove::Core {
class GameObject;
}

// A page opened over the options (controls, accessibility): a shade that
// takes every click meant for the options under it, the options' panel and
// a title; and, once its own content is built, its Back button, its Escape
// shortcut (only the newest open page listens) and the lift of everything
// above the options it covers.
namespace Brindlecove::UI::OverlayPage {

// The page under `parent`, closed, with its shade, panel and title.
Core::GameObject& Begin(Core::GameObject& parent, const std::string& name, const std::string& titleKey);

// Back at `backAt`; Escape runs `onEscape` (closes the page when empty).
// Call once the page's content is built.
void Finish(Core::GameObject& page, Core::Vec2 backAt, std::function<void()> onEscape = {});

// What Back does.
void Close(Core::GameObject& page);

} // namespace Brindlecove::UI::OverlayPage
