// SPDX-License-Identifier: MIT
#include "game/interaction/input_maps/controls_blocker.hpp"

namespace Brindlecove {

// Both bodies are empty, so call order and null entries in maps don't matter.
void ControlsBlocker::BlockMap() noexcept {}

void ControlsBlocker::UnblockMap() noexcept {}

} // namespace Brindlecove
