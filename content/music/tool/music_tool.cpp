// SPDX-License-Identifier: MIT
// Renders one score into a looping 16-bit stereo WAV:
//   music_tool <score file> <output .wav>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "content/music/tool/renderer.hpp"
#include "content/music/tool/score.hpp"

namespace {

int Fail(const std::string& message) {
  std::fprintf(stderr, "music_tool: %s\n", message.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace Brindlecove::MusicTool;
  if (argc != 3) return Fail("usage: music_tool <score file> <output .wav>");
  const std::filesystem::path output = argv[2];
  const ScoreResult parsed = LoadScore(argv[1]);
  if (!parsed) return Fail(parsed.error);
  const Score& score = *parsed.score;

  const std::vector<float> samples = RenderLoop(score);
  if (Peak(samples) <= 0.0f) return Fail(std::string(argv[1]) + ": the score renders silence");

  std::error_code ec;
  std::filesystem::create_directories(output.parent_path(), ec);
  if (ec) return Fail(output.parent_path().string() + ": " + ec.message());
  // Written beside the target and renamed, so an interrupted build never
  // leaves half a track where the game looks for it.
  const std::filesystem::path partial = output.string() + ".partial";
  {
    const std::vector<std::uint8_t> bytes = EncodeWav(samples, 2, score.sampleRate);
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return Fail(partial.string() + ": cannot be written");
  }
  std::filesystem::rename(partial, output, ec);
  if (ec) return Fail(output.string() + ": " + ec.message());
  return 0;
}
