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
namespace Brindlecove::Level1::WaterNetwork {
class Manager;
}

namespace Brindlecove::Content::Level1 {

// The water lock's network on the water wall `view`, as the local
// detective's room holds it (content/level1/water_network.json): pipes with
// their dots, sources, the junctions, the valve props that turn the other
// room's junctions, portals, the goal and its lights. `noWater` answers a
// valve turned before this side's water runs.
Brindlecove::Level1::WaterNetwork::Manager& BuildWaterNetwork(Core::GameObject& view, Detective local,
                                                               OneLiners::OneLinerLimiter* noWater);

// The cell sink's tap, stream and drips on `sink` (the basin's object), fed by the water lock.
void BuildSinkWater(Core::GameObject& sink);

// The water lock's hints for `local`: the intro, what to tell each other,
// and the valve rotations that solve it, from the data.
[[nodiscard]] PuzzleHints WaterNetworkHints(Detective local);

} // namespace Brindlecove::Content::Level1
