// SPDX-License-Identifier: MIT
#pragma once
// A filled game-room tree for tests, benchmarks and the fuzzer.

namespace Brindlecove::Schema {

class GameState;

// Gives most fields of every puzzle a value other than its default (each a
// different one, so a mix-up of fields or records shows) and puts entries in
// every collection: 2 players, 3 platforms, 4 valves, 3 portals, 1 arrow,
// 3 bricks.
void FillSampleGameState(GameState& state);

} // namespace Brindlecove::Schema
