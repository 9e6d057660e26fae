// SPDX-License-Identifier: MIT
#include "server/rules/uv_light.hpp"

#include "schema/level1_boards.hpp"

namespace Brindlecove::Server::Rules {

void SetUVLightHolding(Schema::UVLight& light, Side side, bool holding)
{
    if (IsAlly(side)) {
        light.SetHolding1(holding);
    } else {
        light.SetHolding2(holding);
    }
}

void StepUVLight(Schema::UVLight& light, bool sliderSolved, double holdSeconds, double& progressSeconds,
                 double seconds)
{
    if (light.solved() || !sliderSolved || !light.holding1() || !light.holding2()) return;
    progressSeconds += seconds;
    if (progressSeconds >= holdSeconds) light.SetSolved(true);
}

} // namespace Brindlecove::Server::Rules
