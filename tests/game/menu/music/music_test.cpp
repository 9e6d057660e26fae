// SPDX-License-Identifier: MIT
// Fades run on the engine's frame loop under a manual clock, and the music
// plays through the loopback device, so both the volumes and the rendered
// sound can be checked frame by frame.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_source.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/platform_log.hpp"
#include "game/menu/music/audio_source_fader.hpp"
#include "game/menu/music/level_music_controller.hpp"

namespace Brindlecove::Music {
namespace {

// In sample frames per second; together with kFrame it makes each test frame render 0.01 * 48000 =
// 480 sample frames, so sound and game time advance in step.
constexpr int kRate = 48000;
constexpr double kFrame = 0.01;  // 100 frames a second: fine enough to see a fade's end within one frame

// State after one Tick: volume and playing are read once that frame's fade step has run, and rms
// covers the sound rendered right after it.
struct FrameRecord {
  double time;
  float volume;
  bool playing;
  double rms;
};

class MusicTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The loopback device must be shared before any test creates an audio source, so that playback
    // ends up in the buffers Run renders.
    Audio::AudioDevice::SetShared(_device.get());
    const auto file = std::filesystem::path(BC_SOURCE_DIR) / "content/audio/test/tone_440.wav";
    _tone = _device->LoadClip(file).clip;
    _other = _device->LoadClip(file.parent_path() / "burst.wav").clip;
    ASSERT_TRUE(_tone && _other);
    // Comes after the assertion because the probe plays _tone and needs it loaded.
    _fullLevel = MeasureFullLevel();
  }
  void TearDown() override {
    // The engine and its sources go while the device is still shared; _device itself lives until
    // the fixture's members are destroyed.
    _engine.reset();
    Audio::AudioDevice::SetShared(nullptr);
  }

  // RMS of the tone at volume 1, the reference for rendered levels.
  double MeasureFullLevel() {
    // The probe is local, so it is gone before a test renders its first frame and adds nothing to
    // the measured levels. A fifth of a second gives 9600 sample frames to average over.
    Audio::SoundSource probe(*_device);
    probe.SetClip(_tone);
    probe.Play();
    return Rms(_device->Render(kRate / 5));
  }

  // Samples are interleaved left and right, and the loop takes every second one, so only the left
  // channel counts and the sum is divided by size / 2. For {0.5, 0, 0.5, 0} that is sqrt(0.5 / 2)
  // = 0.5. An empty buffer gives 0 instead of dividing by zero.
  static double Rms(const std::vector<float>& stereo) {
    double sum = 0;
    for (std::size_t i = 0; i < stereo.size(); i += 2) sum += double(stereo[i]) * stereo[i];
    return stereo.empty() ? 0 : std::sqrt(sum / double(stereo.size() / 2));
  }

  // An object holding a looping source at `level` and a fader.
  AudioSourceFader& MakeFader(float level, float fadeTime, bool fadeInOnAwake = false) {
    // Created inactive so that clip, level, fade time and the awake flag are all in place before
    // SetActive(true) wakes the components.
    Core::GameObject& object = _engine->CreateObject("Music", false);
    auto& source = object.AddComponent<Audio::AudioSource>();
    source.SetClip(_tone);
    source.SetLoop(true);
    source.SetVolume(level);
    // Run reads volume and playing state through this pointer, so a test has to call MakeFader
    // before Run. The object keeps ownership.
    _source = &source;
    auto& fader = object.AddComponent<AudioSourceFader>();
    fader.SetFadeTime(fadeTime);
    fader.SetFadeInOnAwake(fadeInOnAwake);
    object.SetActive(true);
    return fader;
  }

  // Runs frames until `seconds` of game time have passed, recording each.
  std::vector<FrameRecord> Run(double seconds) {
    std::vector<FrameRecord> frames;
    // Rounded, not truncated: a quotient that lands just below a whole number would otherwise lose
    // a frame.
    const int count = static_cast<int>(std::lround(seconds / kFrame));
    for (int i = 0; i < count; ++i) {
      // The order matters: the clock moves first, Tick then applies the fade for the new time, and
      // Render picks up the volume that Tick has just set.
      _clock.Advance(kFrame);
      _engine->Tick();
      const auto samples = _device->Render(static_cast<int>(kFrame * kRate));
      frames.push_back({_engine->Time(), _source->Volume(), _source->IsPlaying(), Rms(samples)});
    }
    return frames;
  }

  std::unique_ptr<Audio::AudioDevice> _device = Audio::AudioDevice::OpenLoopback(kRate);
  Core::ManualClock _clock;
  // Declared after the clock it refers to, so the clock is built before the engine and outlives
  // it.
  std::unique_ptr<Core::Engine> _engine = std::make_unique<Core::Engine>(_clock);
  std::shared_ptr<Audio::AudioClip> _tone;
  std::shared_ptr<Audio::AudioClip> _other;
  Audio::AudioSource* _source = nullptr;
  double _fullLevel = 0;
};

TEST_F(MusicTest, FadeInWaitsThenRisesToTheStartLevelInFadeTime) {
  const float level = 0.6f;
  const float fadeTime = 1.0f;
  const double wait = 1.0;
  AudioSourceFader& fader = MakeFader(level, fadeTime);
  // Starts from silence, so any sound during the wait could only come from the fader.
  _source->Stop();
  fader.FadeIn(static_cast<float>(wait));
  fader.FadeIn(0.0f);  // a fade-in already waits: ignored
  // Wait, fade and half a second of margin make 2.5 s, or 250 frames.
  const auto frames = Run(wait + fadeTime + 0.5);

  for (const auto& f : frames) {
    // The half-frame margin leaves out the frame at 1.0 s, where rounding in the summed time could
    // tip it either way: frames up to 0.99 s must be silent and those from 1.01 s on must play.
    if (f.time < wait - kFrame / 2) {
      EXPECT_FALSE(f.playing) << f.time;
      EXPECT_LT(f.rms, 1e-4) << f.time;
    }
    if (f.time > wait + kFrame / 2) {
      EXPECT_TRUE(f.playing) << f.time;
    }
  }
  const auto reached = std::find_if(frames.begin(), frames.end(), [&](const FrameRecord& f) {
    // Compared exactly on purpose: the fade has to finish on the start level itself, not on a
    // value close to it.
    return f.time > wait && f.volume == level;
  });
  ASSERT_NE(reached, frames.end());
  EXPECT_NEAR(reached->time, wait + fadeTime, 2 * kFrame);
  const auto half = std::find_if(frames.begin(), frames.end(),
                                 [&](const FrameRecord& f) { return f.time >= wait + fadeTime / 2; });
  // At 1.5 s the expected volume is 0.3. The tolerance is two frames of a linear rise, 0.6 * 0.02
  // / 1.0 = 0.012.
  EXPECT_NEAR(half->volume, level / 2, level * 2 * kFrame / fadeTime);
  EXPECT_FALSE(fader.IsFadingIn());
  // What was rendered at the end is the tone at the start level.
  EXPECT_NEAR(frames.back().rms / _fullLevel, level, 0.03);
}

// Level and fade time vary independently, so a fade that ran at a fixed volume change per second
// would miss the expected end in some of the cases.
struct FadeOutCase {
  float level;
  float fadeTime;
};

class FadeOutTest : public MusicTest, public ::testing::WithParamInterface<FadeOutCase> {};

TEST_P(FadeOutTest, TakesFadeTimeWhateverTheLevelAndEndsStoppedAtTheStartLevel) {
  const auto [level, fadeTime] = GetParam();
  AudioSourceFader& fader = MakeFader(level, fadeTime);
  _source->Play();
  fader.FadeOut();
  EXPECT_TRUE(fader.IsFadingOut());
  // The extra 0.3 s leaves 30 frames in which the stop and the restored volume can show.
  const auto frames = Run(fadeTime + 0.3);

  const auto silent = std::find_if(frames.begin(), frames.end(), [](const FrameRecord& f) { return !f.playing; });
  ASSERT_NE(silent, frames.end());
  EXPECT_NEAR(silent->time, fadeTime, 3 * kFrame);  // reaches 0, then stops on the next frame
  // Stops before the first silent frame because the volume is back at the start level once the
  // source has stopped. The strict comparison also requires the very first frame to have lowered
  // the volume.
  for (auto it = frames.begin(); it != silent; ++it) EXPECT_LT(it->volume, level);
  EXPECT_FALSE(fader.IsFadingOut());
  EXPECT_FALSE(_source->IsPlaying());
  EXPECT_EQ(_source->Volume(), level);
  EXPECT_LT(frames.back().rms, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Levels, FadeOutTest,
                         ::testing::Values(FadeOutCase{0.6f, 1.0f}, FadeOutCase{1.0f, 0.5f}, FadeOutCase{0.3f, 2.0f}));

TEST_F(MusicTest, FadeInOnAwakeStartsAtOnce) {
  MakeFader(0.8f, 0.5f, true);
  // The fade takes 0.5 s, so the last frame lies well past its end, while the first one must
  // already play below the full level.
  const auto frames = Run(0.7);
  EXPECT_TRUE(frames.front().playing);
  EXPECT_LT(frames.front().volume, 0.8f);
  EXPECT_EQ(frames.back().volume, 0.8f);
}

class ControllerTest : public MusicTest {
 protected:
  LevelMusicController& MakeController(float level) {
    AudioSourceFader& fader = MakeFader(level, 1.0f);
    auto& controller = fader.GetGameObject().AddComponent<LevelMusicController>();
    // TheCell is listed twice with different clips so that a lookup by title shows which entry is
    // used.
    controller.SetTracks({LevelMusic(LevelMusicTitle::TheCell, _tone), LevelMusic(LevelMusicTitle::MainRoom, _other),
                          LevelMusic(LevelMusicTitle::TheCell, _other)});
    return controller;
  }
};

TEST_F(ControllerTest, SelectsTracksByTitleAndNoneKeepsTheSelection) {
  LevelMusicController& controller = MakeController(0.5f);
  EXPECT_EQ(LevelMusicController::instance(), &controller);
  EXPECT_EQ(controller.GetTrackByTitle(LevelMusicTitle::TheCell), _tone);  // the first entry wins
  EXPECT_EQ(controller.GetTrackByTitle(LevelMusicTitle::BehindClosedDoor), nullptr);
  EXPECT_EQ(controller.CurrentTrack(), LevelMusicTitle::None);
  controller.SetTrack(LevelMusicTitle::MainRoom);
  controller.SetTrack(LevelMusicTitle::None);
  EXPECT_EQ(controller.CurrentTrack(), LevelMusicTitle::MainRoom);
  // MakeFader put _tone on the source, so finding _other there proves that loading replaced the
  // clip.
  controller.LoadTrack();
  EXPECT_EQ(_source->Clip(), _other);
}

TEST_F(ControllerTest, SecondControllerDestroysItsOwnObject) {
  LevelMusicController& first = MakeController(0.5f);
  Core::GameObject& other = _engine->CreateObject("Second music");
  other.AddComponent<LevelMusicController>();
  // One frame is enough for the second object to be destroyed; the first controller must remain
  // the instance throughout.
  Run(kFrame);
  EXPECT_EQ(LevelMusicController::instance(), &first);
  EXPECT_EQ(_engine->FindObject("Second music"), nullptr);
}

TEST_F(ControllerTest, FadeOutThenFadeInOfTheSameTrackRestartsItAfterTheWait) {
  const float level = 0.5f;
  LevelMusicController& controller = MakeController(level);
  controller.SetTrack(LevelMusicTitle::TheCell);
  controller.FadeInTrack(0.0f);
  Run(1.5);  // playing at full level, well into the (looping) clip
  ASSERT_TRUE(_source->IsPlaying());

  std::vector<std::string> lines;
  {
    // The override ends with this block, so only lines logged by the two calls below are counted.
    Core::PlatformLog::SinkOverride capture([&](Core::LogChannel, std::string_view line) { lines.emplace_back(line); });
    // No frame runs between the two calls, so the fade-in arrives while the fade-out has only been
    // requested.
    controller.FadeOutTrack();
    controller.FadeInTrack(1.0f);
  }
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines.front().find("track is already playing"), std::string::npos);
  EXPECT_EQ(_source->Clip(), _tone);

  // 1 s of waiting and 1 s of fading leave half a second at the full level before the last frame.
  const auto frames = Run(2.5);
  // Restarted from its beginning once the wait was over...
  const auto restart = std::find_if(frames.begin(), frames.end(), [](const FrameRecord& f) { return f.time >= 1.0; });
  ASSERT_NE(restart, frames.end());
  EXPECT_TRUE(restart->playing);
  // ...and still playing at the start level after the old fade-out would have ended.
  EXPECT_TRUE(frames.back().playing);
  EXPECT_EQ(frames.back().volume, level);
  EXPECT_NEAR(frames.back().rms / _fullLevel, level, 0.03);
}

TEST_F(ControllerTest, FadeInDuringAFadeOutKeepsTheNewPlayback) {
  const float level = 0.5f;
  LevelMusicController& controller = MakeController(level);
  controller.SetTrack(LevelMusicTitle::TheCell);
  controller.FadeInTrack(0.0f);
  Run(1.5);
  controller.FadeOutTrack();
  controller.SetTrack(LevelMusicTitle::MainRoom);
  controller.FadeInTrack(0.5f);  // starts while the 1 s fade-out still runs
  // The new fade-in begins at 0.5 s and is complete at 1.5 s. The old fade-out would have stopped
  // the source at about 1 s, so a source still playing at the end shows that it was dropped.
  const auto frames = Run(2.0);
  EXPECT_EQ(_source->Clip(), _other);
  EXPECT_TRUE(frames.back().playing);
  EXPECT_EQ(frames.back().volume, level);
}

TEST_F(ControllerTest, RestartBeginsTheClipAgain) {
  LevelMusicController& controller = MakeController(0.5f);
  controller.SetTrack(LevelMusicTitle::TheCell);
  controller.FadeInTrack(0.0f);
  Run(0.3);
  const double before = _source->Time();
  controller.FadeOutTrack();
  controller.FadeInTrack(0.2f);
  // One frame longer than the 0.2 s wait, so a restarted clip has played for only about a frame
  // and its position stays below 0.05 s.
  Run(0.21);
  // Makes the next check meaningful: playback had moved well past 0.05 s before the restart.
  EXPECT_GT(before, 0.25);
  EXPECT_LT(_source->Time(), 0.05);
}

}  // namespace
}  // namespace Brindlecove::Music
