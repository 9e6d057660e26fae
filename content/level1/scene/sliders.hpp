// SPDX-License-Identifier: MIT
#pragma once

#include "content/level1/scene/cell_texts.hpp"
#include "engine/core/math.hpp"
#include "game/flow/player/detective.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::OneLiners {
class OneLinerLimiter;
}

namespace Brindlecove::Content::Level1 {

// OldDog's sliding-brick board on `view` (the prop "Sliders" centred at
// `at`): the frame, a cell marker and a brick per record of the room's
// grid (built by the board's manager on FinalRoom/SliderBoard), the paper
// note stuck behind it and, under the UV light, the bricks' letters on the
// frame's edge ("Sliders/UvMarks"). Every size comes from the level data.
void BuildSliderBoard(Core::GameObject& view, Core::Vec2 at);

// Ally's drawing of the board's goal on `view` ("SliderGoal" at `at`): the
// grid with the key brick where it must stop and, under the UV light, how
// often to push which brick ("SliderGoal/UvMarks").
void BuildSliderGoal(Core::GameObject& view, Core::Vec2 at);

// The board's hints: the intro, then whose side shows what, then the
// recorded solution, from the level data.
[[nodiscard]] PuzzleHints SliderHints();

// "D ×3, B ×3, A ×4": the recorded solution as pushes per brick letter.
[[nodiscard]] std::string SliderPushes();

} // namespace Brindlecove::Content::Level1
