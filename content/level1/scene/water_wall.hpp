// SPDX-License-Identifier: MIT
#pragma once

#include "content/level1/scene/cell_texts.hpp"
#include "game/flow/player/detective.hpp"

namespace Brindlecove::Core {
class GameObject;
}
namespace Brindlecove::OneLiners {
class OneLinerLimiter;
}

namespace Brindlecove::Content::Level1 {

struct ChapterContext;

// The water wall's valve (the wheel and the two gauges, turned in the
// close-up "ValveZoom"), the grille over the wall safe and the safe's
// close-up "SafeZoom" with its dial, and the note of the partner's
// combination, on `view`; with the hints panel of the valve and the safe.
void WaterValves(Core::GameObject& view, const ChapterContext& context, OneLiners::OneLinerLimiter* waiting);
// The water platforms on `view`: the pour's rig in the close-up
// "PlatformsZoom", its knobs, and what the solved platforms show.
void WaterPlatforms(Core::GameObject& view, const ChapterContext& context);

// The hints of the valve and the safe, and of the platforms, from the level data.
[[nodiscard]] PuzzleHints WaterValvesHints();
[[nodiscard]] PuzzleHints WaterPlatformsHints();
// "clockwise to 3, ..." as the note in the partner's room writes a combination.
[[nodiscard]] std::string SpokenCombination(bool allysSafe);
// The final device's angles a side's safe (stage 1) or platforms (stage 2)
// give away: the arms the partner turns.
[[nodiscard]] std::string ArmAnglesFor(Detective local, bool stage2);

} // namespace Brindlecove::Content::Level1
