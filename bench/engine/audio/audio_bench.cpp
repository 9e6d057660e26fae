// SPDX-License-Identifier: MIT
// Mixing cost of the loopback device: one second of 48 kHz stereo with a
// number of looping voices, dry and through one shared reverb. The frame
// budget of the game (16.7 ms) is what these figures are read against.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/reverb.hpp"
#include "engine/audio/sound_source.hpp"

namespace {

using namespace Brindlecove::Audio;

// Times mixing and clip loading on a loopback device. MixOneSecond builds the device and its
// voices before the timed loop, then makes one Render call per iteration; the two BM_Mix functions
// only choose whether there is a reverb. The rate also serves as the length of each render, which
// is what makes it one second.
constexpr int kRate = 48000;

void MixOneSecond(benchmark::State& state, bool reverb) {
  auto device = AudioDevice::OpenLoopback(kRate);
  const auto clip =
      device->LoadClip(std::filesystem::path(BC_SOURCE_DIR) / "content/audio/test/tone_440.wav").clip;
  // One effect serves all voices; for the dry run it is null, and SetReverb is still called with
  // that null.
  auto effect = reverb ? std::make_shared<ReverbEffect>(*device, ReverbSettings::StoneRoom()) : nullptr;
  std::vector<std::unique_ptr<SoundSource>> voices;
  for (int i = 0; i < state.range(0); ++i) {
    auto voice = std::make_unique<SoundSource>(*device);
    voice->SetClip(clip);
    // Looping keeps the voices sounding through every iteration, however many there are.
    voice->SetLoop(true);
    // Pitch runs from 0.5 to 1.45 in steps of 0.05 and repeats after 20 voices.
    voice->SetPitch(0.5f + 0.05f * static_cast<float>(i % 20));
    // Pan takes nine positions from -1 to 1, so voice 4 sits at 0 and voice 8 at 1.
    voice->SetPan(-1.0f + 2.0f * static_cast<float>(i % 9) / 8.0f);
    voice->SetReverb(effect);
    voice->Play();
    voices.push_back(std::move(voice));
  }
  for (auto _ : state) {
    auto samples = device->Render(kRate);
    benchmark::DoNotOptimize(samples.data());
  }
  // Each iteration is one second of audio, so iterations per second is the real-time factor: 20 ms
  // a render gives 50.
  state.counters["realtime_factor"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_MixDry(benchmark::State& state) { MixOneSecond(state, false); }
void BM_MixReverb(benchmark::State& state) { MixOneSecond(state, true); }

BENCHMARK(BM_MixDry)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixReverb)->Arg(1)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_LoadClip(benchmark::State& state) {
  auto device = AudioDevice::OpenLoopback(kRate);
  const auto file = std::filesystem::path(BC_SOURCE_DIR) / "content/audio/test/tone_440_ogg.ogg";
  for (auto _ : state) benchmark::DoNotOptimize(device->LoadClip(file).clip.get());
}
BENCHMARK(BM_LoadClip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
