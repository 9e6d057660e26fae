// SPDX-License-Identifier: MIT
// One frame of a room's water with every pipe of the network filling: the
// simulation's update alone (the water-platform drops are measured by their own bench).
// The target: well under 2 ms of update per frame on one core.
#include <benchmark/benchmark.h>

#include "game/level1/water_network/water_sim.hpp"

namespace {

using namespace Brindlecove::Level1::WaterNetwork;

void BM_RoomWaterFrame(benchmark::State& state)
{
    const auto& d = Brindlecove::Schema::Data::DefaultWaterNetwork();
    const bool ally = state.range(0) != 0;
    RoomWater water(d, ally);
    // Every colour at every portal and both sources on: all pipes fill.
    water.SetInputs({.rotations = d.solution, .portalsA = {"ColorA", "ColorA", "ColorB", "ColorB"},
                     .portalsB = {"ColorA", "ColorA", "ColorB", "ColorB"}, .solvedA = true, .solvedB = true});
    FixedSteps clock;
    for (auto _ : state) {
        // A 60 Hz frame is one step; a 30 Hz frame two.
        for (int n = clock.Advance(1.0 / 30, water.Steps()); n > 0; --n) water.Advance();
        benchmark::DoNotOptimize(water.Pipes().data());
    }
    state.counters["pipes"] = static_cast<double>(water.Pipes().size());
}
BENCHMARK(BM_RoomWaterFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
