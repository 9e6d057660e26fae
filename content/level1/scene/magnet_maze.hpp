// SPDX-License-Identifier: MIT
#pragma once

#include "content/level1/scene/cell_texts.hpp"
#include "game/flow/player/detective.hpp"

namespace Brindlecove {
class ZoomHandler;
}
namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Content::Level1 {

struct ChapterContext;

// Ally's maze on her magnet wall `view`: the board that opens the close-up
// "MagnetMazeZoom", whose window's camera follows the ball. The maze's
// logic and physics sit under the main room's "MagnetMaze", outside the
// views, so the ball rolls on while she looks at another wall.
ZoomHandler& BuildMagnetMaze(Core::GameObject& view, const ChapterContext& context);
// OldDog's plug, its clamp, the cable and the two sockets on his doors wall
// `view`; their logic on the main room's "MazePlug".
void BuildMazePlug(Core::GameObject& view, const ChapterContext& context);
// The maze's hints for both detectives, the solution written from the level data.
[[nodiscard]] PuzzleHints MagnetMazeHints(Detective local);

} // namespace Brindlecove::Content::Level1
