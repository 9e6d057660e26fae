// SPDX-License-Identifier: MIT
#include "server/rules/valve_pressure.hpp"

#include "server/rules/level1.hpp"
#include "schema/messages/game_messages.hpp"

#include "schema/game_state.hpp"

#include "schema/level1_devices.hpp"
#include "server/rules/puzzle_data.hpp"

#include <cmath>

namespace Brindlecove::Server::Rules {

namespace {

// Turns each player's valve speed into a pressure that eases towards a target, and solves a side
// once it has stayed in its band long enough. Speed messages store the speed; StepValvePressure
// then passes each unsolved side through Step and writes the returned SideStep back to the valve.
// The sides have their own bands, hold timers and solved flags, and share the other tuning data.
struct SideStep {
    float pressure;
    std::int8_t pipeWater;
    bool solved;
};

// Computes one side's next values without touching the valve; the hold timer is the one thing it
// changes, through held.
SideStep Step(float pressure, int speed, double targetMin, double targetMax, double& held,
              const ValvePressureData& d, double seconds)
{
    const double target = std::min(speed * d.pressurePerSpeed, d.maxPressure);
    // Exponential approach: frame-rate independent, never overshoots.
    const double blend = 1.0 - std::exp(-d.followRate * seconds);
    const double next = std::clamp(pressure + (target - pressure) * blend, 0.0, d.maxPressure);
    const bool inBand = next >= targetMin && next <= targetMax;
    // The hold must be unbroken: one step outside the band drops the timer to zero.
    held = inBand ? held + seconds : 0.0;
    // Pipe water is rounded to a whole percent: 30 out of 80 is 37.5 and is stored as 38.
    return {static_cast<float>(next), ClampInt8(std::lround(next / d.maxPressure * 100.0)), held >= d.holdSeconds};
}

} // namespace

void SetValveSpeed(Schema::WaterValve& valve, const ValvePressureData& data, Side side, double speed)
{
    // The fraction goes before the sign, so -2.7 becomes 2. The cap comes before the conversion to
    // an integer, so a huge speed is already down to maxSpeed by then.
    const auto value = ClampInt8(std::llround(std::min(std::fabs(std::trunc(speed)), data.maxSpeed)));
    if (IsAlly(side)) {
        if (!valve.solvedA()) valve.SetSpeedA(value);
    } else {
        if (!valve.solvedB()) valve.SetSpeedB(value);
    }
}

bool StepValvePressure(Schema::WaterValve& valve, const ValvePressureData& data, ValvePressureProgress& progress,
                       double seconds)
{
    // The float pressure settles on a fixed point of the easing (exactly the
    // target or an ulp beside it); from there a step rewrites the same values.
    // A hold inside the band runs on without changing the state, so it moves too.
    bool moving = false;
    if (!valve.solvedA()) {
        const SideStep a = Step(valve.pressureA(), valve.speedA(), data.targetMinA, data.targetMaxA, progress.heldA,
                                data, seconds);
        // Compared before the setters below run; afterwards the old and new values would be equal
        // and a change would go unseen.
        moving = moving || a.pressure != valve.pressureA() || a.pipeWater != valve.pipeWaterA() || a.solved ||
                 progress.heldA > 0;
        valve.SetPressureA(a.pressure);
        valve.SetPipeWaterA(a.pipeWater);
        if (a.solved) valve.SetSolvedA(true);
    }
    if (!valve.solvedB()) {
        const SideStep b = Step(valve.pressureB(), valve.speedB(), data.targetMinB, data.targetMaxB, progress.heldB,
                                data, seconds);
        moving = moving || b.pressure != valve.pressureB() || b.pipeWater != valve.pipeWaterB() || b.solved ||
                 progress.heldB > 0;
        valve.SetPressureB(b.pressure);
        valve.SetPipeWaterB(b.pipeWater);
        if (b.solved) valve.SetSolvedB(true);
    }
    return moving;
}


namespace {

namespace M = Schema::Messages;

void Register(GameHandlers& h)
{
    h.On<M::SetValveSpeed>([](Context& c, const M::SetValveSpeed& m) {
        SetValveSpeed(c.state.level1().waterValve(), c.data.valvePressure, c.side, m.speed);
    });
}

constexpr PreSolve PreSolves[] = {
    {"waterValve", [](Schema::Level1& l, const PuzzleData&) {
         // With both flags set the step skips both sides, so pressures and pipe water stay as they
         // were.
         l.waterValve().SetSolvedA(true);
         l.waterValve().SetSolvedB(true);
     }},
};

} // namespace

const Module& ValvePressureModule()
{
    static const Module module{.name = "waterValve",
                               .registerHandlers = Register,
                               .step = [](Schema::Level1& l, const PuzzleData& d, Level1Progress& p, double seconds) {
                                   return StepValvePressure(l.waterValve(), d.valvePressure, p.valvePressure, seconds);
                               },
                               .preSolves = PreSolves};
    return module;
}

} // namespace Brindlecove::Server::Rules
