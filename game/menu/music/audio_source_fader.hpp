// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "engine/core/component.hpp"
#include "engine/core/handle.hpp"
#include "engine/core/sequence.hpp"

namespace Brindlecove::Audio {
class AudioClip;
class AudioSource;
}  // namespace Brindlecove::Audio

namespace Brindlecove::Music {

// Fades a sound source in and out between silence and the level it had when
// the fader woke. A fade lasts _fadeTime seconds of game time whatever that
// level is; fades advance once per frame.
class AudioSourceFader final : public Core::Component {
 public:
  // Settings (scene data). Without a source the one on the same object is used.
  void SetAudioSource(Audio::AudioSource* source) noexcept;
  void SetFadeTime(float seconds) noexcept { _fadeTime = seconds; }
  void SetFadeInOnAwake(bool fadeIn) noexcept { _fadeInOnAwake = fadeIn; }

  // Gives the source the clip, unless it already holds it (then it logs
  // "track is already playing" and leaves the source alone).
  void LoadClip(std::shared_ptr<Audio::AudioClip> clip);
  // After waitTime seconds: volume 0, play from the start, rise to the start
  // level. Ignored while a fade-in (or its wait) runs.
  void FadeIn(float waitTime);
  // Lowers the volume from the start level to 0, then stops the source and
  // puts the volume back at the start level. Ignored while a fade-out runs.
  void FadeOut();

  [[nodiscard]] bool IsFadingIn() const noexcept { return _isFadingIn; }
  [[nodiscard]] bool IsFadingOut() const noexcept { return _isFadingOut; }
  [[nodiscard]] float StartVolume() const noexcept { return _startVolume; }
  [[nodiscard]] float FadeTime() const noexcept { return _fadeTime; }
  [[nodiscard]] Audio::AudioSource* Source() const noexcept { return _audioSource.Get(); }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  Core::Sequence FadeInRoutine(float waitTime);
  Core::Sequence FadeOutRoutine();
  [[nodiscard]] float Step() const;
  Audio::AudioSource& RequireSource();

  Core::Handle<Audio::AudioSource> _audioSource;
  float _fadeTime = 1.0f;
  bool _fadeInOnAwake = false;
  float _startVolume = 1.0f;
  bool _isFadingOut = false;
  bool _isFadingIn = false;
  bool _fadeInPending = false;
  Core::SequenceHandle _fadeIn;
  Core::SequenceHandle _fadeOut;
};

}  // namespace Brindlecove::Music
