// SPDX-License-Identifier: MIT
#pragma once

// The rules read the level's data through the one shared reader; these names
// keep the rules' spelling of it.
#include "schema/level1_data/puzzle_data.hpp"

namespace Brindlecove::Server::Rules {

using Schema::Data::BrickData;
using Schema::Data::CatMouseData;
using Schema::Data::DefaultPuzzleData;
using Schema::Data::DoorKnockData;
using Schema::Data::EmbeddedPuzzleJson;
using Schema::Data::FinalDeviceData;
using Schema::Data::ParsePuzzleData;
using Schema::Data::PipesAndValvesData;
using Schema::Data::PuzzleData;
using Schema::Data::SliderData;
using Schema::Data::ValvePressureData;
using Schema::Data::WalkieTalkieData;
using Schema::Data::WaterPhysicsData;

} // namespace Brindlecove::Server::Rules
