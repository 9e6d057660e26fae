// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/fwd.hpp"

namespace Brindlecove::UI {
class GameMenuHandler;
}

namespace Brindlecove::Content {

// The in-game menu every level places once: the corner button, the small
// menu (resume, options, main menu), the options panel, the exit
// confirmation, the black curtain of the return and the fades between the
// level's two views. It stays on the screen while the level's camera moves.
// The level sets `currentLevelView` and `level1View` on the handler.
UI::GameMenuHandler& BuildGameMenu(Core::Scene& scene);

} // namespace Brindlecove::Content
