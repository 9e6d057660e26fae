// SPDX-License-Identifier: MIT
// Private to engine/audio: only its .cpp files include this (it pulls in OpenAL).
#pragma once

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <array>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace Brindlecove::Audio {

class SoundSource;

struct AudioBackend {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  AudioDeviceKind kind = AudioDeviceKind::Silent;
  int sampleRate = 48000;
  bool efx = false;
  std::array<float, 2> channelVolumes{1.0f, 1.0f};
  std::vector<SoundSource*> sources;
  // Silent devices are loopback devices that Update() drains into this.
  std::vector<float> scratch;
  double pendingFrames = 0.0;

  AudioBackend() = default;
  AudioBackend(const AudioBackend&) = delete;
  AudioBackend& operator=(const AudioBackend&) = delete;
  ~AudioBackend();

  // Several devices may live at once (tests); OpenAL calls go to the current
  // context, so every entry point selects its own. False without a context.
  bool MakeCurrent() const noexcept;
};

}  // namespace Brindlecove::Audio
