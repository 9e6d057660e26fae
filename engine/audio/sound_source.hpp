// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/audio_device.hpp"

namespace Brindlecove::Audio {

class AudioClip;
class ReverbEffect;

// A playing voice on the device: one clip with play/stop/loop, plus any
// number of overlapping one-shots that share its volume, pitch, pan and
// reverb. Pan only moves mono clips (stereo clips keep their own channels).
class SoundSource {
 public:
  explicit SoundSource(AudioDevice& device, AudioChannel channel = AudioChannel::Effects);
  ~SoundSource();
  SoundSource(const SoundSource&) = delete;
  SoundSource& operator=(const SoundSource&) = delete;

  // Changing the clip stops what the main voice played.
  void SetClip(std::shared_ptr<AudioClip> clip);
  [[nodiscard]] const std::shared_ptr<AudioClip>& Clip() const noexcept { return _clip; }

  // Plays the clip from its start (restarts when already playing). No clip: nothing.
  void Play();
  // Stops the main voice and every one-shot.
  void Stop();
  // Plays clip once over whatever already plays, at volume × volumeScale.
  // At most 16 one-shots overlap per source; the oldest gives way.
  void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);
  [[nodiscard]] bool IsPlaying() const;
  // Playback position of the main voice in seconds.
  [[nodiscard]] double Time() const;

  // 0..1 (clamped); multiplied with the channel volume of the device.
  void SetVolume(float volume);
  [[nodiscard]] float Volume() const noexcept { return _volume; }
  // Playback rate and pitch together: 0.5 is an octave down. Clamped to 0.01..4.
  void SetPitch(float pitch);
  [[nodiscard]] float Pitch() const noexcept { return _pitch; }
  // -1 full left .. 1 full right (clamped), at constant distance from the listener.
  void SetPan(float pan);
  [[nodiscard]] float Pan() const noexcept { return _pan; }
  void SetLoop(bool loop);
  [[nodiscard]] bool Loop() const noexcept { return _loop; }
  void SetChannel(AudioChannel channel);
  [[nodiscard]] AudioChannel Channel() const noexcept { return _channel; }
  // Sends this source's sound (one-shots included) through a reverb as well as
  // dry; null switches the reverb off.
  void SetReverb(std::shared_ptr<ReverbEffect> reverb);
  [[nodiscard]] const std::shared_ptr<ReverbEffect>& Reverb() const noexcept { return _reverb; }

  // The device calls this when a channel volume changed.
  void RefreshGain();

 private:
  void Apply(unsigned source) const;
  void ApplyGain(unsigned source, float scale) const;
  void ReapOneShots();

  std::shared_ptr<AudioBackend> _backend;
  unsigned _main = 0;
  struct OneShot {
    unsigned source;
    float scale;
    std::shared_ptr<AudioClip> clip;  // keeps the buffer alive while it plays
  };
  std::vector<OneShot> _oneShots;
  std::shared_ptr<AudioClip> _clip;
  std::shared_ptr<ReverbEffect> _reverb;
  AudioChannel _channel;
  float _volume = 1.0f;
  float _pitch = 1.0f;
  float _pan = 0.0f;
  bool _loop = false;
};

}  // namespace Brindlecove::Audio
