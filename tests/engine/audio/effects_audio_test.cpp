// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/audio/effects_audio.hpp"

namespace Brindlecove::Audio {
namespace {

// Drives EffectsAudio through the port that effect sequences use and measures what comes out of a
// loopback device. The fixture loads a folder of clips, hands it to EffectsAudio and installs that
// as the current port. Tests then ask for sounds by clip name, get an id back, and use it to query
// or stop the sound. Measure gives the level of each side, which is how panning is judged.
constexpr int kRate = 48000;

struct Levels {
  double left = 0;
  double right = 0;
};

// Averages over the whole take, not a window, and divides by the frame count, so it needs at least
// one frame.
Levels Measure(const std::vector<float>& stereo) {
  Levels l;
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    l.left += double(stereo[i]) * stereo[i];
    l.right += double(stereo[i + 1]) * stereo[i + 1];
  }
  const double frames = double(stereo.size() / 2);
  return {std::sqrt(l.left / frames), std::sqrt(l.right / frames)};
}

Effects::SoundRequest Sound(std::string clip, float pan = 0.0f, bool loop = false) {
  Effects::SoundRequest request;
  request.clip = std::move(clip);
  request.pan = pan;
  request.loop = loop;
  return request;
}

// Only requests built here carry a position; those from Sound leave it as the request type has it
// by default.
Effects::SoundRequest SoundAt(std::string clip, Core::Vec2 position) {
  Effects::SoundRequest request = Sound(std::move(clip));
  request.position = position;
  return request;
}

class EffectsAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _audio.AddClips(_folder);
    _audio.Install();
  }
  // Declaration order matters: the folder and the audio both refer to the device, so it is built
  // first and destroyed last.
  std::unique_ptr<AudioDevice> _device = AudioDevice::OpenLoopback(kRate);
  ClipFolder _folder{*_device, std::filesystem::path(BC_SOURCE_DIR) / "content/audio/test"};
  EffectsAudio _audio{*_device};
};

TEST_F(EffectsAudioTest, EffectSequencesPlayClipsByNameThroughThePort) {
  Effects::AudioPort& port = Effects::GetAudioPort();
  ASSERT_EQ(&port, &_audio);
  EXPECT_FLOAT_EQ(port.ClipLength("burst"), static_cast<float>(_folder.Find("burst")->Length()));
  EXPECT_EQ(port.ClipLength("no_such_clip"), 0.0f);
  // An id of 0 means that nothing was started, here because no clip has that name.
  EXPECT_EQ(port.Play(Sound("no_such_clip")), 0u);

  const Effects::SoundId looping = port.Play(Sound("tone_440", -1.0f, true));
  ASSERT_NE(looping, 0u);
  const Effects::SoundId once = port.Play(Sound("burst"));
  EXPECT_NE(once, looping);
  const Levels first = Measure(_device->Render(kRate / 20));
  // The looping tone is panned hard left and the burst is centred, so their mix must be heavier on
  // the left.
  EXPECT_GT(first.left, first.right);
  _device->Render(kRate);
  EXPECT_TRUE(port.IsPlaying(looping));
  EXPECT_FALSE(port.IsPlaying(once));  // ended with its clip

  port.Stop(looping);
  EXPECT_FALSE(port.IsPlaying(looping));
  EXPECT_LT(Measure(_device->Render(kRate / 20)).left, 1e-4);
}

TEST_F(EffectsAudioTest, PositionsPanAgainstTheListenerOnceItIsSet) {
  Effects::AudioPort& port = Effects::GetAudioPort();
  const Core::Vec2 right{5.0f, 0.0f};
  port.Play(SoundAt("tone_440", right));
  // Without a listener the position has no effect, and both sides match within 1%.
  const Levels ignored = Measure(_device->Render(kRate / 10));
  EXPECT_NEAR(ignored.left, ignored.right, 0.01 * ignored.left);

  // Lets the first tone run out, so that only the second one is measured.
  _device->Render(kRate);
  _audio.SetListener({0.0f, 0.0f}, 5.0f);
  port.Play(SoundAt("tone_440", right));
  const Levels panned = Measure(_device->Render(kRate / 10));
  EXPECT_GT(panned.right, 10 * panned.left);
}

TEST_F(EffectsAudioTest, VoicesAreBoundedAndTheSilentPortReturnsWhenDestroyed) {
  // Looping sounds do not end by themselves, so 200 requests can stay within 64 voices only
  // through a cap.
  for (int i = 0; i < 200; ++i) _audio.Play(Sound("tone_440", 0.0f, true));
  EXPECT_LE(_audio.VoiceCount(), 64u);
  {
    EffectsAudio temporary(*_device);
    temporary.Install();
    EXPECT_EQ(&Effects::GetAudioPort(), &temporary);
  }
  // Destroying the installed port does not bring the earlier one back: what remains starts nothing
  // and answers 0.
  EXPECT_NE(&Effects::GetAudioPort(), static_cast<Effects::AudioPort*>(&_audio));
  EXPECT_EQ(Effects::GetAudioPort().Play(Sound("tone_440")), 0u);
}

}  // namespace
}  // namespace Brindlecove::Audio
