// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "content/music/music_tracks.hpp"
#include "content/music/tool/renderer.hpp"
#include "content/music/tool/score.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/audio/sound_source.hpp"
#include "tests/content/music/seam.hpp"

namespace Brindlecove::Content {
namespace {

using Music::LevelMusicTitle;

// Holds the WAV files in the music folder to the scores they come from. For each track SetUp
// parses the score and works out the file's path; the tests then check its length, loudness, exact
// bytes and looping on a music source. Because the bytes must equal a fresh render, a change to a
// score or to the renderer's output calls for new WAV files. The closing tests cover the lookup
// from level titles to clips, and a missing folder.
struct Track {
  std::string name;   // clip name
  std::string score;  // file in the scores folder
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const Track& track, std::ostream* out) { *out << track.name; }

// The clip names also become test names, so they must be unique and hold only letters, digits and
// underscores.
std::vector<Track> Tracks() {
  return {{"TheCell", "the_cell"}, {"MainRoom", "main_room"}, {"BehindClosedDoor", "behind_closed_door"},
          {"Menu", "menu"}};
}

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
  // Opened at its end, so that tellg gives the size. A file that cannot be opened yields an empty
  // vector, and the comparison with the render then fails.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  std::vector<std::uint8_t> bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::vector<short> Samples(const std::filesystem::path& file, SF_INFO& info) {
  // libsndfile expects a zeroed format field when it opens a file for reading.
  info = {};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (!sound) return {};
  std::vector<short> samples(static_cast<std::size_t>(info.frames * info.channels));
  // sf_readf_short counts frames, not samples, hence the factor. A short read shrinks the vector
  // to what really arrived.
  samples.resize(static_cast<std::size_t>(sf_readf_short(sound, samples.data(), info.frames) * info.channels));
  sf_close(sound);
  return samples;
}

class MusicTrack : public ::testing::TestWithParam<Track> {
 protected:
  void SetUp() override {
    MusicTool::ScoreResult parsed = MusicTool::LoadScore(std::filesystem::path(BC_MUSIC_SCORES) / (GetParam().score + ".score"));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an empty
    // score.
    ASSERT_TRUE(parsed) << parsed.error;
    _score = *parsed.score;
    _file = MusicFolder() / (GetParam().name + ".wav");
  }
  MusicTool::Score _score;
  std::filesystem::path _file;
};

TEST_P(MusicTrack, LoadsAsAStereoLoopOfTheScoresLength) {
  const auto device = Audio::AudioDevice::OpenLoopback(44100);
  const Audio::ClipLoadResult loaded = device->LoadClip(_file);
  ASSERT_TRUE(loaded) << loaded.error;
  EXPECT_EQ(loaded.clip->Name(), GetParam().name);
  EXPECT_EQ(loaded.clip->Channels(), 2);
  EXPECT_EQ(loaded.clip->SampleRate(), 44100);
  EXPECT_EQ(loaded.clip->Frames(), _score.LoopFrames());
  // Length is in seconds: at 44100 a track has between 1984500 and 3969000 frames.
  EXPECT_GE(loaded.clip->Length(), 45.0);
  EXPECT_LE(loaded.clip->Length(), 90.0);
}

TEST_P(MusicTrack, IsHeardInBothChannelsPeaksBelowFullScaleAndLoopsWithoutAClick) {
  SF_INFO info;
  const std::vector<short> samples = Samples(_file, info);
  ASSERT_EQ(info.channels, 2);
  ASSERT_FALSE(samples.empty());
  const double fullScale = 32768.0;
  const double expectedPeak = std::pow(10.0, _score.levelDb / 20.0);
  for (int channel = 0; channel < 2; ++channel) {
    double sum = 0.0, peak = 0.0;
    // Samples are interleaved, so a step of 2 stays in one channel: 0, 2, 4 on the left and 1, 3,
    // 5 on the right.
    for (std::size_t n = static_cast<std::size_t>(channel); n < samples.size(); n += 2) {
      const double s = samples[n] / fullScale;
      sum += s * s;
      peak = std::max(peak, std::abs(s));
    }
    // Half of the samples belong to this channel, so the mean divides by half the size.
    const double rms = std::sqrt(sum / (static_cast<double>(samples.size()) / 2));
    EXPECT_GT(rms, 0.01) << "channel " << channel << " is nearly silent (below -40 dBFS)";
    // Only an upper bound, because the mix's peak may lie in the other channel. The extra 1 /
    // 32768 allows for rounding to 16 bits.
    EXPECT_LE(peak, expectedPeak + 1.0 / fullScale) << "channel " << channel;
    const auto seam = MusicTest::MeasureSeam<short>(samples, 2, channel);
    EXPECT_LE(seam.join, seam.typical) << "channel " << channel << ": the loop clicks at its join";
  }
}

TEST_P(MusicTrack, IsExactlyWhatItsScoreRendersTo) {
  const std::vector<float> rendered = MusicTool::RenderLoop(_score);
  EXPECT_TRUE(Bytes(_file) == MusicTool::EncodeWav(rendered, 2, _score.sampleRate))
      << _file << " differs from a fresh render of its score";
}

// Played as the game plays it, on a looping music source, the track runs
// from its last frame straight back into its first: what the device mixes
// just after the loop point is the file's opening, with no step at the join.
TEST_P(MusicTrack, LoopsOnAMusicSourceBackToItsOpening) {
  const auto device = Audio::AudioDevice::OpenLoopback(44100);
  Audio::ClipLoadResult loaded = device->LoadClip(_file);
  ASSERT_TRUE(loaded) << loaded.error;
  SF_INFO info;
  const std::vector<short> file = Samples(_file, info);
  Audio::SoundSource source(*device, Audio::AudioChannel::Music);
  source.SetClip(loaded.clip);
  source.SetLoop(true);
  source.Play();
  const auto loop = static_cast<std::size_t>(_score.LoopFrames());
  const std::size_t after = 4410;  // a tenth of a second into the second time round
  std::vector<float> mixed;
  mixed.reserve((loop + after) * 2);
  while (mixed.size() < (loop + after) * 2) {
    // Block sizes are in frames while mixed counts samples, two to a frame. The last block asks
    // for just what is left.
    const std::vector<float> block = device->Render(static_cast<int>(std::min<std::size_t>(1 << 16, loop + after - mixed.size() / 2)));
    mixed.insert(mixed.end(), block.begin(), block.end());
  }
  // By now more frames have been mixed than the clip holds, so a source that did not loop would
  // have stopped.
  ASSERT_TRUE(source.IsPlaying());
  double worst = 0.0;
  // Frame number loop is the first of the second round and is compared with frame 0 of the file.
  // The margin of two 16-bit steps holds only if the source and the music channel play at full
  // volume.
  for (std::size_t n = 0; n < after * 2; ++n) worst = std::max(worst, std::abs(mixed[loop * 2 + n] - file[n] / 32768.0));
  EXPECT_LT(worst, 2.0 / 32768.0) << "the second time round does not start where the file does";
  for (int channel = 0; channel < 2; ++channel) {
    // Only the typical step is used here. The seam's own join would compare the ends of the whole
    // mix, which lie a tenth of a second past the loop point, so the real join is taken by hand
    // below.
    const auto inside = MusicTest::MeasureSeam<float>(std::span<const float>(mixed), 2, channel);
    const double join = std::abs(mixed[loop * 2 + channel] - mixed[(loop - 1) * 2 + channel]);
    EXPECT_LE(join, inside.typical) << "channel " << channel << ": a step at the loop point";
  }
}

// Names each case by its clip, such as TheCell, where the default would be an index.
INSTANTIATE_TEST_SUITE_P(Tracks, MusicTrack, ::testing::ValuesIn(Tracks()),
                         [](const auto& info) { return info.param.name; });

TEST(MusicTracks, EveryLevelTitleMapsToItsLoadedClip) {
  const auto device = Audio::AudioDevice::OpenLoopback(44100);
  std::vector<std::string> errors;
  const std::vector<Music::LevelMusic> tracks = LoadLevelMusic(*device, &errors);
  // The streamed part is evaluated only on failure, so front() is never called on an empty list.
  EXPECT_TRUE(errors.empty()) << errors.front();
  const LevelMusicTitle titles[] = {LevelMusicTitle::TheCell, LevelMusicTitle::MainRoom,
                                    LevelMusicTitle::BehindClosedDoor};
  // Fatal, because the loop indexes titles by the position in tracks. It also fixes the order in
  // which LoadLevelMusic returns them.
  ASSERT_EQ(tracks.size(), std::size(titles));
  for (std::size_t i = 0; i < tracks.size(); ++i) {
    EXPECT_EQ(tracks[i].Title(), titles[i]);
    ASSERT_TRUE(tracks[i].Clip());
    EXPECT_EQ(tracks[i].Clip()->Name(), MusicTrackName(titles[i]));
    EXPECT_EQ(MusicTrackFile(titles[i]).stem(), MusicTrackName(titles[i]));
  }
  EXPECT_TRUE(MusicTrackFile(LevelMusicTitle::None).empty());

  // The folder as a resource folder: every track, the menu's too, by name.
  const Audio::ClipFolder folder(*device, MusicFolder());
  EXPECT_TRUE(folder.Errors().empty());
  for (const Track& track : Tracks()) EXPECT_TRUE(folder.Find(track.name)) << track.name;
  EXPECT_TRUE(folder.Find(std::string(kMenuMusicName)));
  EXPECT_EQ(MenuMusicFile().stem(), kMenuMusicName);
}

TEST(MusicTracks, AMissingFolderGivesNoTracksAndSaysWhy) {
  const auto device = Audio::AudioDevice::OpenLoopback(44100);
  std::vector<std::string> errors;
  const auto missing = std::filesystem::path(::testing::TempDir()) / "no-music-here";
  EXPECT_TRUE(LoadLevelMusic(*device, &errors, missing).empty());
  // One error for each level title: a missing file is reported and the others are still tried.
  EXPECT_EQ(errors.size(), 3u);
}

}  // namespace
}  // namespace Brindlecove::Content
