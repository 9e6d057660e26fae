// SPDX-License-Identifier: MIT
#pragma once

#include "server/rules/module.hpp"
#include "server/rules/puzzle_data.hpp"
#include "server/rules/valve_pressure.hpp"

#include <span>
#include <string_view>

namespace Brindlecove::Schema {
class Level1;
}

namespace Brindlecove::Server::Rules {

// Server-side progress that lives beside the shared state (hold timers).
struct Level1Progress {
    ValvePressureProgress valvePressure;
    double uvHoldSeconds = 0;
};

// Every rules module of the first level, in the order they initialise and
// step: a new puzzle adds its module here.
[[nodiscard]] std::span<const Module* const> Level1Modules();
// Every module's handlers, and the messages the level accepts and ignores.
[[nodiscard]] const GameHandlers& Level1Handlers();

// Every device at its starting value.
void InitLevel1(Schema::Level1& level, const PuzzleData& data);
// The rules that run with time: pressures, arms, the final light. True while
// any of them still moves; false: stepping again changes nothing.
bool StepLevel1(Schema::Level1& level, const PuzzleData& data, Level1Progress& progress, double seconds);
// A room whose first reported scene is a later save point ("Cutscene2" to
// "Cutscene5") starts with every puzzle before it solved: each named puzzle's
// module pre-solves it. False when the scene names no starting point.
bool ApplyStartingPoint(Schema::Level1& level, const PuzzleData& data, std::string_view scene);
// The module's pre-solve for a puzzle name of startingPoints, or nullptr.
[[nodiscard]] const PreSolve* FindPreSolve(std::string_view puzzle);

} // namespace Brindlecove::Server::Rules
