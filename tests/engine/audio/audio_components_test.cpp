// SPDX-License-Identifier: MIT
// The audio components on the engine's object tree, playing on a loopback
// device that stands in as the shared one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_reverb_filter.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_manager.hpp"
#include "engine/audio/sound_manager_component.hpp"
#include "engine/audio/sound_source.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Audio {
namespace {

// Checks that audio components turn activation, enabled state and stored settings into sound. The
// fixture installs a loopback device as the shared one and builds an engine whose objects carry
// the components. The tests render the device by hand, and LeftRms measures a window of the
// returned interleaved stereo samples. Where settings must be in place before waking, the object
// is created inactive, filled in and activated last.
constexpr int kRate = 48000;
const std::filesystem::path kClips = std::filesystem::path(BC_SOURCE_DIR) / "content/audio/test";

double LeftRms(const std::vector<float>& stereo, double from, double to) {
  // Times become frame indexes, so 0.01 to 0.1 s is frames 480 to 4799. The left sample of frame i
  // sits at i * 2. A window past the end of the samples yields 0, so a silence check must render
  // far enough to cover it.
  const auto first = static_cast<std::size_t>(from * kRate);
  const auto last = std::min(stereo.size() / 2, static_cast<std::size_t>(to * kRate));
  double sum = 0;
  for (std::size_t i = first; i < last; ++i) sum += double(stereo[i * 2]) * stereo[i * 2];
  return last > first ? std::sqrt(sum / double(last - first)) : 0.0;
}

class AudioComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override { AudioDevice::SetShared(_device.get()); }
  void TearDown() override {
    // Destroying the engine before clearing the pointer keeps the shared device in place while
    // components are torn down.
    _engine.reset();
    AudioDevice::SetShared(nullptr);
  }

  std::unique_ptr<AudioDevice> _device = AudioDevice::OpenLoopback(kRate);
  Core::ManualClock _clock;
  std::unique_ptr<Core::Engine> _engine = std::make_unique<Core::Engine>(_clock);
};

TEST_F(AudioComponentsTest, PlayOnAwakePlaysWhenEnabledAndDisablingStops) {
  const auto clip = _device->LoadClip(kClips / "tone_440.wav").clip;
  // Created inactive so that the clip, the loop flag and playOnAwake are all set before SetActive
  // enables the source.
  Core::GameObject& object = _engine->CreateObject("Speaker", false);
  auto& source = object.AddComponent<AudioSource>();
  source.SetClip(clip);
  source.SetLoop(true);
  source.playOnAwake = true;
  EXPECT_FALSE(source.IsPlaying());
  object.SetActive(true);
  EXPECT_TRUE(source.IsPlaying());
  EXPECT_GT(LeftRms(_device->Render(kRate / 10), 0.01, 0.1), 0.05);
  object.SetActive(false);
  EXPECT_FALSE(source.IsPlaying());
  EXPECT_LT(LeftRms(_device->Render(kRate / 10), 0.0, 0.1), 1e-4);
}

TEST_F(AudioComponentsTest, ReverbFilterAddsATailOnlyWhileEnabled) {
  const auto clip = _device->LoadClip(kClips / "burst.wav").clip;
  Core::GameObject& object = _engine->CreateObject("Cell");
  auto& source = object.AddComponent<AudioSource>();
  source.SetClip(clip);
  auto& filter = object.AddComponent<AudioReverbFilter>();
  filter.settings = ReverbSettings::Hall();
  // settings is a plain field; the call after the assignment brings the effect up to date, as the
  // decay time check shows.
  filter.NotifySettingsChanged();
  EXPECT_EQ(source.Voice().Reverb(), filter.Effect());
  EXPECT_FLOAT_EQ(filter.Effect()->Settings().decayTime, ReverbSettings::Hall().decayTime);

  // The window opens 50 ms after the clip's end, so whatever is heard in it comes from the reverb
  // and not from the burst.
  const double tailFrom = clip->Length() + 0.05;
  const double tailTo = tailFrom + 0.3;
  source.Play();
  const double wet = LeftRms(_device->Render(kRate), tailFrom, tailTo);
  (void)_device->Render(kRate * 5);  // the hall's tail dies away

  filter.SetEnabled(false);
  EXPECT_EQ(source.Voice().Reverb(), nullptr);
  source.Play();
  const double dry = LeftRms(_device->Render(kRate), tailFrom, tailTo);
  EXPECT_GT(wet, 1e-3);
  EXPECT_LT(dry, 1e-4);
}

TEST_F(AudioComponentsTest, SoundManagerComponentSavesAndReloadsVolumes) {
  const auto file = std::filesystem::path(::testing::TempDir()) / ("sound_component_" + std::to_string(::getpid()));
  std::filesystem::remove(file);
  // The storage path has to be set before activation, because the component loads its volumes as
  // it wakes.
  const auto wake = [&](const char* name) -> SoundManagerComponent& {
    auto& object = _engine->CreateObject(name, false);
    auto& component = object.AddComponent<SoundManagerComponent>();
    component.storage = file;
    object.SetActive(true);
    return component;
  };
  {
    auto& component = wake("Sound");
    component.Manager().SetEffectsVolume(0.4f);
    component.Manager().SaveSettings();
  }
  // Puts the device back to full volume, so the 0.4 seen below can only come from the saved file.
  _device->SetChannelVolume(AudioChannel::Effects, 1.0f);
  auto& again = wake("Sound again");
  // Applied as the component wakes, before anyone asks for the manager.
  EXPECT_EQ(_device->ChannelVolume(AudioChannel::Effects), 0.4f);
  EXPECT_EQ(again.Manager().EffectsVolume(), 0.4f);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace Brindlecove::Audio
