// SPDX-License-Identifier: MIT
// Runs with OpenAL Soft's null output backend (ALSOFT_DRIVERS=null, set by
// CTest), which stands for a sound card: the device opens as a real output.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/reverb.hpp"
#include "engine/audio/sound_source.hpp"

namespace Brindlecove::Audio {
namespace {

TEST(OutputDeviceTest, OpensAnOutputDeviceAndPlaysOnIt) {
  auto device = AudioDevice::Open();
  ASSERT_EQ(device->Kind(), AudioDeviceKind::Hardware) << "run with ALSOFT_DRIVERS=null";
  EXPECT_GT(device->SampleRate(), 0);
  EXPECT_THROW((void)device->Render(16), std::logic_error);

  const auto clip = device->LoadClip(std::filesystem::path(BC_SOURCE_DIR) / "content/audio/test/tone_440.wav");
  ASSERT_TRUE(clip) << clip.error;
  auto reverb = std::make_shared<ReverbEffect>(*device);
  EXPECT_EQ(reverb->IsAvailable(), device->HasReverb());
  SoundSource source(*device);
  source.SetClip(clip.clip);
  source.SetReverb(reverb);
  source.SetLoop(true);
  source.Play();
  EXPECT_TRUE(source.IsPlaying());
  source.Stop();
  EXPECT_FALSE(source.IsPlaying());
}

}  // namespace
}  // namespace Brindlecove::Audio
