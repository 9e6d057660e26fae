// SPDX-License-Identifier: MIT
// Everything here plays through OpenAL Soft's loopback device and measures
// the mixed samples, so a test hears what a player would.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_log.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/audio/reverb.hpp"
#include "engine/audio/sound_manager.hpp"
#include "engine/audio/sound_source.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Audio {
namespace {

// Plays clips through sources, reverb, channels and the sound manager, then judges the result from
// rendered samples. LoopbackTest owns the device, and PlayAndRender starts a source and pulls a
// given number of seconds from it. Rms and Frequency reduce a window of that take to a level and a
// tone. Since a test's sources share one device, each take has to run past its sound's end, or its
// tail would leak into the next. The silent device has nothing to render and is moved on by Update
// instead.
const std::filesystem::path kClips = std::filesystem::path(BC_SOURCE_DIR) / "content/audio/test";
constexpr int kRate = 48000;

struct Window {
  double from;
  double to;
};

// Root mean square of one channel over a window in seconds; channel is 0 for left and 1 for right.
// The end is cut to the rendered length, and an empty window gives 0, which would pass any check
// for silence.
double Rms(const std::vector<float>& stereo, int channel, Window w) {
  const auto first = static_cast<std::size_t>(w.from * kRate);
  const auto last = std::min(stereo.size() / 2, static_cast<std::size_t>(w.to * kRate));
  double sum = 0;
  for (std::size_t i = first; i < last; ++i) sum += double(stereo[i * 2 + channel]) * stereo[i * 2 + channel];
  return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

// Rising zero crossings per second: the fundamental of a clean tone.
double Frequency(const std::vector<float>& stereo, int channel, Window w) {
  const auto first = static_cast<std::size_t>(w.from * kRate);
  const auto last = std::min(stereo.size() / 2, static_cast<std::size_t>(w.to * kRate));
  std::size_t firstCrossing = 0, lastCrossing = 0, crossings = 0;
  // Starts one frame late because each step also looks at the frame before it. Going from below
  // zero to zero or above counts a sample of exactly 0 once.
  for (std::size_t i = first + 1; i < last; ++i) {
    if (stereo[(i - 1) * 2 + channel] < 0 && stereo[i * 2 + channel] >= 0) {
      if (crossings == 0) firstCrossing = i;
      lastCrossing = i;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // The crossings bound one period fewer than their number. With 11 crossings spread over 1200
  // frames, 10 periods give 10 * 48000 / 1200 = 400 Hz. Measuring between crossings keeps the cut
  // periods at the window's edges out of the result.
  return double(crossings - 1) * kRate / double(lastCrossing - firstCrossing);
}

// Rendered takes are kept as WAV files for listening to a failure.
void KeepTake(const std::string& name, const std::vector<float>& samples) {
  const auto file = std::filesystem::path(::testing::TempDir()) / name;
  WriteWav(file, samples, 2, kRate);
  ::testing::Test::RecordProperty(name, file.string());
}

// Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. A failed
// load is reported here with its error, and callers guard against the null clip themselves.
std::shared_ptr<AudioClip> Load(AudioDevice& device, const std::string& file) {
  ClipLoadResult loaded = device.LoadClip(kClips / file);
  EXPECT_TRUE(loaded) << loaded.error;
  return loaded.clip;
}

class LoopbackTest : public ::testing::Test {
 protected:
  std::unique_ptr<AudioDevice> _device = AudioDevice::OpenLoopback(kRate);

  // The loopback device produces sound only as it is rendered, so the take begins at the moment of
  // Play. Seconds are cut down to whole frames.
  std::vector<float> PlayAndRender(SoundSource& source, double seconds) {
    source.Play();
    return _device->Render(static_cast<int>(seconds * kRate));
  }
};

struct PitchPanCase {
  float pitch;
  float pan;
};

class PitchPanTest : public LoopbackTest, public ::testing::WithParamInterface<PitchPanCase> {};

TEST_P(PitchPanTest, RenderedToneFollowsPitchAndPan) {
  const auto clip = Load(*_device, "tone_440.wav");
  ASSERT_TRUE(clip);
  const Window steady{0.05, 0.2};  // inside even the shortest (pitch 2) playback

  SoundSource reference(*_device);
  reference.SetClip(clip);
  // Rendering 50 ms past the clip's end lets the reference finish, so it does not mix into the
  // pitched take below.
  const auto plain = PlayAndRender(reference, clip->Length() + 0.05);
  // Pitch is judged against this measured frequency, so the test does not rely on the exact tone
  // in the file.
  const double baseFrequency = Frequency(plain, 0, steady);
  ASSERT_GT(baseFrequency, 0);
  EXPECT_NEAR(Rms(plain, 0, steady), Rms(plain, 1, steady), 0.01 * Rms(plain, 0, steady));

  const auto [pitch, pan] = GetParam();
  SoundSource source(*_device);
  source.SetClip(clip);
  source.SetPitch(pitch);
  source.SetPan(pan);
  // Pitch changes the duration as well: at 0.5 the clip takes twice its length, at 2 half of it.
  const auto samples = PlayAndRender(source, clip->Length() / pitch + 0.05);
  KeepTake("pitch_pan_" + std::to_string(pitch) + "_" + std::to_string(pan) + ".wav", samples);

  // A negative pan favours channel 0, the left; 1 - louder is then the far side.
  const int louder = pan < 0 ? 0 : 1;
  EXPECT_NEAR(Frequency(samples, louder, steady) / baseFrequency, pitch, 0.02 * pitch);
  // A hard pan leaves the far side silent or close to it.
  EXPECT_GT(Rms(samples, louder, steady), 10 * Rms(samples, 1 - louder, steady));
  // The playback lasts length / pitch.
  const double end = clip->Length() / pitch;
  // The two windows sit on either side of the expected end, 10 ms clear of it. The later one
  // closes at end + 0.04, inside the 50 ms rendered beyond the playback.
  EXPECT_GT(Rms(samples, louder, {end - 0.04, end - 0.01}), 0.01);
  EXPECT_LT(Rms(samples, louder, {end + 0.01, end + 0.04}), 1e-4);
}

// All pans are hard left or hard right, as the tenfold difference between the sides demands; a
// centred case would fail it.
INSTANTIATE_TEST_SUITE_P(Cases, PitchPanTest,
                         ::testing::Values(PitchPanCase{0.5f, -1.0f}, PitchPanCase{2.0f, 1.0f},
                                           PitchPanCase{0.75f, -1.0f}));

TEST_F(LoopbackTest, ReverbLeavesATailAfterTheDrySoundEndsAndSwitchesOffPerSource) {
  ASSERT_TRUE(_device->HasReverb());
  const auto clip = Load(*_device, "burst.wav");
  ASSERT_TRUE(clip);
  auto reverb = std::make_shared<ReverbEffect>(*_device, ReverbSettings::StoneRoom());
  ASSERT_TRUE(reverb->IsAvailable());
  // Opens 50 ms after the burst is over, where the dry sound has nothing left and only a reverb
  // tail can be heard.
  const Window afterDry{clip->Length() + 0.05, clip->Length() + 0.4};

  SoundSource wet(*_device);
  wet.SetClip(clip);
  wet.SetReverb(reverb);
  const auto withReverb = PlayAndRender(wet, 1.0);
  _device->Render(kRate * 3);  // let the tail die before the next take

  SoundSource dry(*_device);
  dry.SetClip(clip);
  const auto withoutReverb = PlayAndRender(dry, 1.0);

  // The same source plays again without its effect, which shows that a null reverb detaches the
  // old one and leaves the source usable.
  wet.SetReverb(nullptr);
  const auto switchedOff = PlayAndRender(wet, 1.0);

  // The burst's own level, trimmed by 10 ms at each end, is the yardstick for the tail, which must
  // exceed 1% of it on both sides.
  const double dryLevel = Rms(withoutReverb, 0, {0.01, clip->Length() - 0.01});
  ASSERT_GT(dryLevel, 0.05);
  EXPECT_LT(Rms(withoutReverb, 0, afterDry), 1e-4);
  EXPECT_LT(Rms(switchedOff, 0, afterDry), 1e-4);
  EXPECT_GT(Rms(withReverb, 0, afterDry), dryLevel * 0.01);
  EXPECT_GT(Rms(withReverb, 1, afterDry), dryLevel * 0.01);
  KeepTake("reverb_tail.wav", withReverb);
}

TEST_F(LoopbackTest, SourceLifecycleLoopStopAndOneShots) {
  const auto tone = Load(*_device, "tone_440.wav");
  const auto burst = Load(*_device, "burst.wav");
  ASSERT_TRUE(tone && burst);
  SoundSource source(*_device);
  EXPECT_FALSE(source.IsPlaying());
  source.Play();  // no clip: nothing
  EXPECT_FALSE(source.IsPlaying());

  source.SetClip(tone);
  source.Play();
  _device->Render(kRate / 10);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_NEAR(source.Time(), 0.1, 0.02);
  // With the 0.1 s already played, one more clip length runs past the end, so a source that does
  // not loop has stopped by itself.
  _device->Render(static_cast<int>(tone->Length() * kRate));
  EXPECT_FALSE(source.IsPlaying());

  source.SetLoop(true);
  source.Play();
  // Two and a half lengths would have ended a single playback, so still playing here proves the
  // loop.
  _device->Render(static_cast<int>(tone->Length() * 2.5 * kRate));
  EXPECT_TRUE(source.IsPlaying());

  // A one-shot mixes over the looping clip; Stop silences both.
  source.PlayOneShot(burst, 1.0f);
  const auto mixed = _device->Render(static_cast<int>(burst->Length() * kRate));
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
  const auto after = _device->Render(kRate / 10);
  EXPECT_LT(Rms(after, 0, {0.0, 0.1}), 1e-4);
  EXPECT_GT(Rms(mixed, 0, {0.01, burst->Length() - 0.01}), 0.3);
}

TEST_F(LoopbackTest, ChannelVolumesScaleTheirSourcesOnly) {
  const auto clip = Load(*_device, "tone_440.wav");
  SoundSource music(*_device, AudioChannel::Music);
  SoundSource effect(*_device, AudioChannel::Effects);
  music.SetClip(clip);
  effect.SetClip(clip);
  const Window w{0.05, 0.3};
  const double take = clip->Length() + 0.05;  // each take ends before the next starts
  // Taken with the channel and source volumes untouched, this level is the divisor for the ratios
  // below.
  const double full = Rms(PlayAndRender(music, take), 0, w);

  _device->SetChannelVolume(AudioChannel::Music, 0.25f);
  music.SetVolume(0.5f);
  // Channel and source volumes multiply: 0.25 * 0.5 leaves 0.125 of the full level. The effects
  // source must stay at 1.0, as only the music channel was turned down.
  EXPECT_NEAR(Rms(PlayAndRender(music, take), 0, w) / full, 0.25 * 0.5, 0.01);
  EXPECT_NEAR(Rms(PlayAndRender(effect, take), 0, w) / full, 1.0, 0.01);
}

struct ClipCase {
  const char* file;
  int channels;
};

class ClipLoadTest : public LoopbackTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(ClipLoadTest, DecodesFormatsWithTheirShape) {
  const auto [file, channels] = GetParam();
  const auto clip = Load(*_device, file);
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->Channels(), channels);
  // A clip is named after its file without folder or extension, so tone_440_ogg.ogg becomes
  // tone_440_ogg.
  EXPECT_EQ(clip->Name(), std::filesystem::path(file).stem().string());
  EXPECT_GT(clip->Length(), 0.05);
  SoundSource source(*_device);
  source.SetClip(clip);
  EXPECT_GT(Rms(PlayAndRender(source, clip->Length()), 0, {0.01, clip->Length() - 0.01}), 0.05);
}

INSTANTIATE_TEST_SUITE_P(Files, ClipLoadTest,
                         ::testing::Values(ClipCase{"tone_440.wav", 1}, ClipCase{"tone_440_ogg.ogg", 1},
                                           ClipCase{"stereo_chord.wav", 2}));

TEST_F(LoopbackTest, BadFilesAreReportedNotThrown) {
  // A load that fails gives a result that tests false and carries an error text, which names the
  // file in the missing case.
  EXPECT_FALSE(_device->LoadClip(kClips / "broken.wav"));
  const auto missing = _device->LoadClip(kClips / "no_such_clip.wav");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("no_such_clip"), std::string::npos);
}

TEST_F(LoopbackTest, ClipFolderNamesEveryDecodableFile) {
  std::vector<std::string> messages;
  SetAudioLogSink([&](AudioLogLevel, std::string_view m) { messages.emplace_back(m); });
  ClipFolder folder(*_device, kClips);
  // The sink holds a reference to the local messages, so it is taken off before that vector can go
  // out of scope.
  SetAudioLogSink(nullptr);

  std::vector<std::string> expected;
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kClips)) {
    ++files;
    // Expectations come from the directory itself, so new test clips need no change here, provided
    // they decode. A file with the stem broken is the one kind expected to fail.
    if (entry.path().stem() != "broken") expected.push_back(entry.path().stem().string());
  }
  // Directory iteration has no fixed order, while the folder is expected to list its clips sorted
  // by name.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> names;
  for (const auto& clip : folder.All()) names.push_back(clip->Name());
  EXPECT_EQ(names, expected);
  // Every file ends up either as a clip or as one error, and each error is logged exactly once.
  EXPECT_EQ(folder.Errors().size(), files - expected.size());
  EXPECT_EQ(messages.size(), folder.Errors().size());
  ASSERT_TRUE(folder.Find("burst"));
  EXPECT_EQ(folder.Find("burst")->Name(), "burst");
  EXPECT_FALSE(folder.Find("broken"));

  ClipFolder none(*_device, kClips / "no_such_folder");
  // A folder that does not exist gives an empty set and a single error, not an exception.
  EXPECT_EQ(none.Size(), 0u);
  EXPECT_EQ(none.Errors().size(), 1u);
}

// The only test that opens a device falling back to silence: the notice comes once per process.
TEST(SilentDeviceTest, MissingDeviceFallsBackToSilenceAndSaysSoOnce) {
  std::vector<std::string> messages;
  SetAudioLogSink([&](AudioLogLevel, std::string_view m) { messages.emplace_back(m); });
  auto first = AudioDevice::Open("brindlecove-no-such-device");
  auto second = AudioDevice::Open("brindlecove-no-such-device");
  SetAudioLogSink(nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_TRUE(first->IsSilent());
  // Two opens but one message: the second fallback stays quiet.
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_THROW((void)first->Render(16), std::logic_error);

  // Sources still play and end in time, so code waiting for a sound goes on.
  const auto clip = first->LoadClip(kClips / "tone_440.wav");
  ASSERT_TRUE(clip);
  SoundSource source(*first);
  source.SetClip(clip.clip);
  source.Play();
  // Update carries time forward on a silent device. Half a length leaves the sound playing; a full
  // length more makes 1.5 and ends it.
  first->Update(clip.clip->Length() / 2);
  EXPECT_TRUE(source.IsPlaying());
  first->Update(clip.clip->Length());
  EXPECT_FALSE(source.IsPlaying());

  // Driven by the frame loop, a component's sound ends with its clip's length.
  AudioDevice::SetShared(first.get());
  {
    // The inner block destroys the pump and the engine with its voice before the shared device is
    // cleared.
    Core::ManualClock clock;
    Core::Engine engine(clock);
    AudioFramePump pump(engine);
    auto& voice = engine.CreateObject("Voice").AddComponent<AudioSource>();
    voice.SetClip(clip.clip);
    voice.Play();
    int frames = 0;
    // The limit of 100 frames, one second of clock time, keeps a sound that never ends from
    // hanging the test.
    while (voice.IsPlaying() && frames < 100) {
      clock.Advance(0.01);
      engine.Tick();
      ++frames;
    }
    // Allows three frames of 0.01 s either way, since the end is noticed only on a frame boundary.
    EXPECT_NEAR(frames * 0.01, clip.clip->Length(), 0.03);
  }
  AudioDevice::SetShared(nullptr);
}

class SoundManagerTest : public LoopbackTest {
 protected:
  // The process id keeps test processes running at the same time from sharing a settings file.
  std::filesystem::path _file = std::filesystem::path(::testing::TempDir()) /
                                ("sound_" + std::to_string(::getpid()) + ".cfg");
  void TearDown() override { std::filesystem::remove(_file); }
};

TEST_F(SoundManagerTest, VolumesPersistAcrossARestart) {
  {
    SoundManager manager(*_device, _file);
    EXPECT_EQ(manager.MusicVolume(), 1.0f);
    manager.SetMusicVolume(0.25f);
    manager.SetEffectsVolume(1.7f);  // clamped
    manager.SetEffectsVolume(NAN);   // ignored
    EXPECT_EQ(_device->ChannelVolume(AudioChannel::Music), 0.25f);
    ASSERT_TRUE(manager.SaveSettings());
    manager.SetMusicVolume(0.75f);  // applied but never saved: lost with the run
  }
  // A new device has none of the volumes set above, so the 0.25 found on it must have been read
  // from the file.
  auto restarted = AudioDevice::OpenLoopback(kRate);
  SoundManager manager(*restarted, _file);
  EXPECT_EQ(manager.MusicVolume(), 0.25f);
  // The 1.7 was clamped to 1.0 before saving, and the NAN after it left that value alone.
  EXPECT_EQ(manager.EffectsVolume(), 1.0f);
  EXPECT_EQ(restarted->ChannelVolume(AudioChannel::Music), 0.25f);
}

TEST_F(SoundManagerTest, UnreadableStoredValuesFallBackToFullVolume) {
  // Each line fails in its own way: loud is no number, so music keeps the default 1.0; -3 is a
  // number and is clamped to 0; the line without an equals sign is skipped.
  std::ofstream(_file) << "musicVolume=loud\neffectsVolume=-3\ngarbage line\n";
  SoundManager manager(*_device, _file);
  EXPECT_EQ(manager.MusicVolume(), 1.0f);
  EXPECT_EQ(manager.EffectsVolume(), 0.0f);
}

}  // namespace
}  // namespace Brindlecove::Audio
