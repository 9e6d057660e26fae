// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <vector>

namespace Brindlecove::MusicTool {

struct Instrument;

// One note of one instrument, mono, from its first sample until it has died
// away (the gate plus the release, or the ring of a string or drum). The
// note depends only on its arguments, never on when it is played, which is
// what lets a loop wrap a note's tail around to its start.
[[nodiscard]] std::vector<float> RenderVoice(const Instrument& instrument, double frequency, double velocity,
                                             std::int64_t gateFrames, int sampleRate, std::uint32_t seed);

}  // namespace Brindlecove::MusicTool
