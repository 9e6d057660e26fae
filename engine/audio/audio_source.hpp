// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/audio/audio_device.hpp"
#include "engine/core/component.hpp"

namespace Brindlecove::Audio {

class AudioClip;
class SoundSource;

// A sound source placed on an object: plays its clip on the shared device
// (AudioDevice::Shared()). Settings may be set before or after it wakes.
// Disabling the component stops it; playOnAwake plays each time it is enabled.
// A sibling AudioReverbFilter that is enabled sends its sound through reverb.
class AudioSource final : public Core::Component {
 public:
  AudioSource();
  ~AudioSource() override;

  void Play();
  void Stop();
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  [[nodiscard]] bool IsPlaying() const;
  [[nodiscard]] double Time() const;

  void SetClip(std::shared_ptr<AudioClip> clip);
  [[nodiscard]] const std::shared_ptr<AudioClip>& Clip() const noexcept;
  void SetVolume(float volume);
  [[nodiscard]] float Volume() const noexcept;
  void SetPitch(float pitch);
  [[nodiscard]] float Pitch() const noexcept;
  // -1 left .. 1 right.
  void SetPanStereo(float pan);
  [[nodiscard]] float PanStereo() const noexcept;
  void SetLoop(bool loop);
  [[nodiscard]] bool Loop() const noexcept;
  void SetChannel(AudioChannel channel);
  [[nodiscard]] AudioChannel Channel() const noexcept;
  bool playOnAwake = false;

  // The voice underneath (reverb, measurements).
  [[nodiscard]] SoundSource& Voice() const noexcept { return *_voice; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  std::unique_ptr<SoundSource> _voice;
};

// Calls the shared device's Update once per rendered frame, so a silent
// device keeps time with the game. Returns the subscription to keep.
class AudioFramePump {
 public:
  explicit AudioFramePump(Core::Engine& engine);
  ~AudioFramePump();
  AudioFramePump(const AudioFramePump&) = delete;
  AudioFramePump& operator=(const AudioFramePump&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> _impl;
};

}  // namespace Brindlecove::Audio
