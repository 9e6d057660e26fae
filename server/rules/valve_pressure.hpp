// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"

#include "server/rules/puzzle_data.hpp"

#include "server/rules/side.hpp"

namespace Brindlecove::Schema {
class WaterValve;
}

namespace Brindlecove::Server::Rules {

// How long each side has stayed inside its target band (server only).
struct ValvePressureProgress {
    double heldA = 0, heldB = 0;
};

// Stores |speed| (a whole number, at most maxSpeed) on the sender's side;
// a solved side keeps its last speed.
void SetValveSpeed(Schema::WaterValve& valve, const ValvePressureData& data, Side side, double speed);
// Pressure follows speed * pressurePerSpeed at followRate per second (capped
// at maxPressure); pipe water is the pressure in percent of full scale; a
// side is solved after holdSeconds inside its band and then freezes. True
// while an unsolved side's pressure still changes or its hold runs.
bool StepValvePressure(Schema::WaterValve& valve, const ValvePressureData& data, ValvePressureProgress& progress,
                       double seconds);

// The water valve: the speed message, the pressure step, "waterValve".
[[nodiscard]] const Module& ValvePressureModule();

} // namespace Brindlecove::Server::Rules
