// SPDX-License-Identifier: MIT
#include "engine/audio/audio_reverb_filter.hpp"

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/sound_source.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Audio {

// Routes the sibling AudioSource's voice through a reverb effect that is built on demand and then
// kept across disabling and enabling.
AudioReverbFilter::AudioReverbFilter() = default;
AudioReverbFilter::~AudioReverbFilter() = default;

const std::shared_ptr<ReverbEffect>& AudioReverbFilter::Effect() {
  if (!_effect) _effect = std::make_shared<ReverbEffect>(AudioDevice::Shared(), settings);
  return _effect;
}

void AudioReverbFilter::OnEnable() {
  if (auto* source = GetComponent<AudioSource>()) source->Voice().SetReverb(Effect());
}

void AudioReverbFilter::OnDisable() {
  // Detaches only while the voice still holds this filter's effect, so a reverb set on it by other
  // code stays.
  if (auto* source = GetComponent<AudioSource>(); source && source->Voice().Reverb() == _effect) {
    source->Voice().SetReverb(nullptr);
  }
}

void AudioReverbFilter::OnValidate() {
  // Before first use there is nothing to update: Effect() reads the settings when it builds.
  if (_effect) _effect->SetSettings(settings);
}

}  // namespace Brindlecove::Audio
