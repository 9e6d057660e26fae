// SPDX-License-Identifier: MIT
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "content/music/tool/renderer.hpp"
#include "content/music/tool/score.hpp"

namespace {

using namespace Brindlecove::MusicTool;

// Parse, render and encode one score, as music_tool does. Counters: seconds
// of music per second of rendering, and the loop's length.
void RenderTrack(benchmark::State& state, const std::string& scoreFile) {
  const std::filesystem::path file = std::filesystem::path(BC_MUSIC_SCORES) / scoreFile;
  // Loaded once before timing, so a score that fails to load skips the benchmark with its error.
  // The loop relies on this and uses its own parse results without testing them.
  const ScoreResult first = LoadScore(file);
  if (!first) {
    state.SkipWithError(first.error.c_str());
    return;
  }
  // Frames divided by frames per second: a loop of 480,000 frames at 48,000 Hz lasts 10 s.
  const double seconds = static_cast<double>(first.score->LoopFrames()) / first.score->sampleRate;
  for (auto _ : state) {
    const ScoreResult parsed = LoadScore(file);
    const auto bytes = EncodeWav(RenderLoop(*parsed.score), 2, parsed.score->sampleRate);
    benchmark::DoNotOptimize(bytes.data());
  }
  state.counters["loop_s"] = seconds;
  // kIsRate divides the total by the measured time: a 10 s loop rendered 20 times in 4 s gives 10
  // * 20 / 4 = 50 times real time.
  state.counters["x_realtime"] =
      benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(RenderTrack, TheCell, std::string("the_cell.score"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderTrack, MainRoom, std::string("main_room.score"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderTrack, BehindClosedDoor, std::string("behind_closed_door.score"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RenderTrack, Menu, std::string("menu.score"))->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
