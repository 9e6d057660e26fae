// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/side.hpp"

namespace Brindlecove::Schema {
class UVLight;
}

namespace Brindlecove::Server::Rules {

void SetUVLightHolding(Schema::UVLight& light, Side side, bool holding);
// Once the brick board is solved, both players holding together for
// holdSeconds solves the light. Releasing does not lose the progress, as the
// final light on screen keeps its fill. True while the hold counts.
bool StepUVLight(Schema::UVLight& light, bool sliderSolved, double holdSeconds, double& progressSeconds,
                 double seconds);

// The UV light: holding, the hold timer, "uvLight".
[[nodiscard]] const Module& UVLightModule();

} // namespace Brindlecove::Server::Rules
