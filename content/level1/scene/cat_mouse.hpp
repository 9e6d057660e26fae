// SPDX-License-Identifier: MIT
#pragma once

#include "content/level1/scene/cell_texts.hpp"
#include "engine/core/math.hpp"
#include "game/flow/player/detective.hpp"

namespace Brindlecove {
class ZoomHandler;
}
namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Content::Level1 {

// The old computer on `view` (the prop "Computer" at `at`) and its close-up
// "CatMouseZoom": the board of the level in play, drawn from the level's
// tiles, walls, arrows, mice and cursors, each element hidden from the
// detective the level's seenBy leaves out, the screens around it and the pad.
// Keys act while the close-up is open. Ally's close-up carries the note with
// the secret code (catMouse.secretCode), so OldDog must be told it.
ZoomHandler& CatMouseComputer(Core::GameObject& view, Core::Vec2 at, Detective local);

// The hints of the level in play on the computer (level 0 before one is
// built), for the local detective: the intro, what each of you sees, then
// the recorded solution.
[[nodiscard]] PuzzleHints CatMouseHints(Detective local);

} // namespace Brindlecove::Content::Level1
