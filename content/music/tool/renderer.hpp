// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace Brindlecove::MusicTool {

struct Score;

enum class LoopJoin {
  // The loop as it sounds played over and over: tails of the last notes
  // and of the echo carry on over the start, so the end joins the start.
  Seamless,
  // One pass from silence, cut at the loop's end: what a loop sounds like
  // when nothing is done at the join (it clicks).
  Cut,
};

// The mixed loop, interleaved stereo (left, right) at the score's sample
// rate, exactly LoopFrames() frames, its peak at the score's level (a loop
// with no sound stays silent).
[[nodiscard]] std::vector<float> RenderLoop(const Score& score, LoopJoin join = LoopJoin::Seamless);

// The highest absolute sample.
[[nodiscard]] float Peak(std::span<const float> samples) noexcept;

// 16-bit PCM WAV bytes of interleaved float samples in [-1, 1].
[[nodiscard]] std::vector<std::uint8_t> EncodeWav(std::span<const float> samples, int channels, int sampleRate);

}  // namespace Brindlecove::MusicTool
