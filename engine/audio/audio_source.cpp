// SPDX-License-Identifier: MIT
#include "engine/audio/audio_source.hpp"

#include "engine/audio/audio_reverb_filter.hpp"
#include "engine/audio/sound_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"

namespace Brindlecove::Audio {

// Puts a SoundSource voice on a game object and forwards the component's calls to it, so clip,
// volume, pitch and the rest live in the voice alone. The voice exists from construction, which is
// why settings can be made before the component wakes. Separately, the frame pump ties the shared
// device's Update to the engine's render event.
AudioSource::AudioSource() : _voice(std::make_unique<SoundSource>(AudioDevice::Shared())) {}

AudioSource::~AudioSource() = default;

void AudioSource::OnEnable() {
  // Covers the filter being enabled first; if it comes later, its own OnEnable attaches the
  // effect. Done before Play so the sound starts with its reverb.
  if (auto* reverb = GetComponent<AudioReverbFilter>(); reverb && reverb->IsActiveAndEnabled()) {
    _voice->SetReverb(reverb->Effect());
  }
  if (playOnAwake) Play();
}

// Stopping the voice ends its one-shots too, not just the main clip.
void AudioSource::OnDisable() { _voice->Stop(); }

void AudioSource::Play() { _voice->Play(); }
void AudioSource::Stop() { _voice->Stop(); }
void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  _voice->PlayOneShot(std::move(clip), volumeScale);
}
bool AudioSource::IsPlaying() const { return _voice->IsPlaying(); }
double AudioSource::Time() const { return _voice->Time(); }
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) { _voice->SetClip(std::move(clip)); }
const std::shared_ptr<AudioClip>& AudioSource::Clip() const noexcept { return _voice->Clip(); }
void AudioSource::SetVolume(float volume) { _voice->SetVolume(volume); }
float AudioSource::Volume() const noexcept { return _voice->Volume(); }
void AudioSource::SetPitch(float pitch) { _voice->SetPitch(pitch); }
float AudioSource::Pitch() const noexcept { return _voice->Pitch(); }
void AudioSource::SetPanStereo(float pan) { _voice->SetPan(pan); }
float AudioSource::PanStereo() const noexcept { return _voice->Pan(); }
void AudioSource::SetLoop(bool loop) { _voice->SetLoop(loop); }
bool AudioSource::Loop() const noexcept { return _voice->Loop(); }
void AudioSource::SetChannel(AudioChannel channel) { _voice->SetChannel(channel); }
AudioChannel AudioSource::Channel() const noexcept { return _voice->Channel(); }

struct AudioFramePump::Impl {
  Core::Subscription subscription;
};

AudioFramePump::AudioFramePump(Core::Engine& engine) : _impl(std::make_unique<Impl>()) {
  // The callback captures the engine by reference, so the engine must outlive the subscription.
  _impl->subscription = engine.OnRender().Subscribe(
      [&engine] { AudioDevice::Shared().Update(static_cast<double>(engine.UnscaledDeltaTime())); });
}

AudioFramePump::~AudioFramePump() = default;

}  // namespace Brindlecove::Audio
