// SPDX-License-Identifier: MIT
#pragma once

// Builders that fill the empty screen objects the "Main" scene leaves for the
// options, more-games and starting-level screens. Each builder adds children
// and components under `parent` and wires them. Screen switching stays with
// the menu: only the starting-level modal changes its `parent` (closed until
// opened).

// Link target: bc_menu_screens.

#include "engine/core/fwd.hpp"

namespace Brindlecove::UI {

// Graphics block (display mode and resolution, hidden on phones and
// tablets), sound block (music and effects sliders) and the language
// selector, under a child "Content" of `parent`. The menu wires its own back
// button. A scene without a sound manager gets one (object "SoundManager"),
// and the first options screen of a run puts the display chosen in an
// earlier run back on the window.
void BuildOptionsScreen(Core::GameObject& parent);

} // namespace Brindlecove::UI

namespace Brindlecove::MainMenu {

// Carousel of the three covers with next, previous and back buttons, under
// a child "Content" of `parent`. Returns the back button: the menu sets its
// UI::ClickAction's onClick to its screen switch (the button is shown only
// on the first cover, where the previous button is not).
Core::GameObject& BuildMoreGamesScreen(Core::GameObject& parent);

// Build version label ("Brindlecove ver. <version> (demo)") placed under
// `parent`, usually a corner of the main screen.
void BuildVersionLabel(Core::GameObject& parent);

// Social-media buttons row under `parent`.
void BuildSocialButtons(Core::GameObject& parent);

// Starting-level modal of the character screen: five level buttons and a
// close button under `parent`; the modal handler sits on `parent` and
// `parent` is the object it opens and closes. The modal starts closed, is
// drawn and clicked on ChooseLevelModalLayer and its shade takes every click
// outside its buttons.
void BuildChooseLevelModal(Core::GameObject& parent);
// Above the menu's screens (layer 20), below its fade (800) and the alerts (900).
inline constexpr int ChooseLevelModalLayer = 30;

// "Level N" indicator label under `parent` (follows the lobby's starting level).
void BuildChooseLevelIndicator(Core::GameObject& parent);

// The services the main menu starts, each once per process and kept alive
// across scene loads: the platform game services (sign-in, achievements, the
// player's name) with the inert Steam objects, and the review-prompt
// manager. Call it from the main menu scene's builder; later calls find the
// first ones and add nothing.
void BuildMenuServices(Core::Scene& scene);

} // namespace Brindlecove::MainMenu
