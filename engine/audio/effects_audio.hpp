// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/effects/audio_port.hpp"

namespace Brindlecove::Audio {

class AudioClip;
class AudioDevice;
class ClipFolder;
class SoundSource;

// The audio layer behind effect sequences: plays clips by name on the
// effects channel. Install() makes it the effects package's audio port;
// destroying it puts the silent port back.
class EffectsAudio final : public Effects::AudioPort {
 public:
  explicit EffectsAudio(AudioDevice& device);
  ~EffectsAudio() override;
  EffectsAudio(const EffectsAudio&) = delete;
  EffectsAudio& operator=(const EffectsAudio&) = delete;

  void Install() noexcept;

  // Makes the clips playable by name; a later clip of the same name wins.
  void AddClips(const ClipFolder& folder);
  void AddClip(std::shared_ptr<AudioClip> clip);

  // Sounds with a world position are panned by their x against this window:
  // center.x is straight ahead, center.x ± halfWidth fully left or right.
  // Until it is set, positions are ignored and the request's pan applies.
  void SetListener(Core::Vec2 center, float halfWidth) noexcept;

  Effects::SoundId Play(const Effects::SoundRequest& request) override;
  void Stop(Effects::SoundId sound) override;
  [[nodiscard]] bool IsPlaying(Effects::SoundId sound) const override;
  [[nodiscard]] float ClipLength(std::string_view clip) const override;
  [[nodiscard]] std::size_t VoiceCount() const noexcept { return _voices.size(); }

 private:
  struct Voice {
    Effects::SoundId id;
    std::unique_ptr<SoundSource> source;
  };
  void ReleaseFinished();

  AudioDevice& _device;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> _clips;
  std::vector<Voice> _voices;
  Effects::SoundId _nextId = 1;
  Core::Vec2 _listener{};
  float _listenerHalfWidth = 0.0f;
  bool _installed = false;
};

}  // namespace Brindlecove::Audio
