// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <span>
#include <vector>

namespace Brindlecove::MusicTest {

// How the jump from a loop's last frame back to its first compares with the
// steps between neighbouring frames inside it, for one channel of
// interleaved samples. A click at the join is a step far larger than the
// track's own; a seamless join is one more ordinary step.
struct Seam {
  double join = 0.0;       // |first - last|
  double typical = 0.0;    // the 99.9th percentile of the track's own steps
};

template <typename Sample>
Seam MeasureSeam(std::span<const Sample> interleaved, int channels, int channel) {
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  const auto at = [&](std::size_t frame) {
    return static_cast<double>(interleaved[frame * static_cast<std::size_t>(channels) + static_cast<std::size_t>(channel)]);
  };
  std::vector<double> steps;
  steps.reserve(frames);
  for (std::size_t n = 1; n < frames; ++n) steps.push_back(std::abs(at(n) - at(n - 1)));
  Seam seam;
  if (steps.empty()) return seam;
  const std::size_t rank = std::min(steps.size() - 1, static_cast<std::size_t>(0.999 * static_cast<double>(steps.size())));
  std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(rank), steps.end());
  seam.typical = steps[rank];
  seam.join = std::abs(at(0) - at(frames - 1));
  return seam;
}

}  // namespace Brindlecove::MusicTest
