// SPDX-License-Identifier: MIT
#include "game/menu/options/screens.hpp"

#include "engine/core/game_object.hpp"

namespace Brindlecove::UI {

void BuildOptionsScreen(Core::GameObject& parent) { (void)parent; }

} // namespace Brindlecove::UI

namespace Brindlecove::MainMenu {


} // namespace Brindlecove::MainMenu
