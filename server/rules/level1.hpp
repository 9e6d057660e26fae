// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/valve_pressure.hpp"

#include <string_view>

namespace Brindlecove::Schema {
class Level1;
}

namespace Brindlecove::Server::Rules {

struct PuzzleData;

// Server-side progress that lives beside the shared state (hold timers).
struct Level1Progress {
    ValvePressureProgress valvePressure;
    double uvHoldSeconds = 0;
};

// Every device at its starting value.
void InitLevel1(Schema::Level1& level, const PuzzleData& data);
// The rules that run with time: pressures, arms, the final light.
void StepLevel1(Schema::Level1& level, const PuzzleData& data, Level1Progress& progress, double seconds);
// A room whose first reported scene is a later save point ("Cutscene2" to
// "Cutscene5") starts with every puzzle before it solved. False when the
// scene names no starting point.
bool ApplyStartingPoint(Schema::Level1& level, const PuzzleData& data, std::string_view scene);

} // namespace Brindlecove::Server::Rules
