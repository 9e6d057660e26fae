// SPDX-License-Identifier: MIT
#pragma once

#include "content/level1/scene/cell_texts.hpp"
#include "engine/core/math.hpp"

namespace Brindlecove::Core {
class GameObject;
}

namespace Brindlecove::Content::Level1 {

// The local detective's UV button on the device view (prop "UvButton" at `at`).
void BuildUvButton(Core::GameObject& view, Core::Vec2 at);

// The UV light's logic on `room` ("UvLight", outside the views, so the light
// follows the room whichever wall is in sight): its volume, a violet beam and
// wash over the views ("UvLight/Volume"), and every object named "UvMarks"
// under `room`, shown only while the light shines. Call it once the room's
// walls are built.
void BuildUvLight(Core::GameObject& room);

// The UV light's hints: the intro, what the marks are, then the final light
// (its hold time from the level data).
[[nodiscard]] PuzzleHints UvHints();

} // namespace Brindlecove::Content::Level1
