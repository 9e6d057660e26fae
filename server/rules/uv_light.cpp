// SPDX-License-Identifier: MIT
#include "server/rules/uv_light.hpp"

#include "server/rules/level1.hpp"
#include "schema/messages/game_messages.hpp"

#include "schema/game_state.hpp"

#include "schema/level1_boards.hpp"

namespace Brindlecove::Server::Rules {

// Solves a light after both players have held it long enough, counting only once the brick board
// is solved. Messages set one holding flag per side; the module's step reads both flags and the
// slider's solved flag, then adds the elapsed time to a total kept in Level1Progress, outside the
// light's own state.
void SetUVLightHolding(Schema::UVLight& light, Side side, bool holding)
{
    if (IsAlly(side)) {
        light.SetHolding1(holding);
    } else {
        light.SetHolding2(holding);
    }
}

bool StepUVLight(Schema::UVLight& light, bool sliderSolved, double holdSeconds, double& progressSeconds,
                 double seconds)
{
    // Only a message (a hold, a release, the board's last brick) starts or stops the count.
    if (light.solved() || !sliderSolved || !light.holding1() || !light.holding2()) return false;
    // The total adds up over separate holds: with holdSeconds 3, holding for 2 seconds, letting go
    // and holding for 1 more solves it.
    progressSeconds += seconds;
    if (progressSeconds >= holdSeconds) light.SetSolved(true);
    // The step that solves the light already returns false, as no counting is left.
    return !light.solved();
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::SetUVLightHolding>([](Context& c, const M::SetUVLightHolding& m) {
        SetUVLightHolding(c.state.level1().uvLight(), c.side, m.holding);
    });
}

constexpr PreSolve PreSolves[] = {
    {"uvLight", [](Schema::Level1& l, const PuzzleData&) { l.uvLight().SetSolved(true); }},
};

} // namespace

const Module& UVLightModule()
{
    static const Module module{
        .name = "uvLight",
        .registerHandlers = Register,
        .step = [](Schema::Level1& l, const PuzzleData& d, Level1Progress& p, double seconds) {
            return StepUVLight(l.uvLight(), l.slider().grid().solved(), d.uvHoldSeconds, p.uvHoldSeconds, seconds);
        },
        .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
