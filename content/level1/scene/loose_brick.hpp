// SPDX-License-Identifier: MIT
#pragma once

#include "engine/core/math.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Content::Level1 {

// OldDog's loose brick on his doors wall of the main room ("LooseBrick" at
// `at`): each tap pulls it one step out of the wall, the last step drops it
// on the floor, and the tap after that shows the note that lay behind it.
void BuildLooseBrick(Core::GameObject& view, Core::Vec2 at);

} // namespace Brindlecove::Content::Level1
