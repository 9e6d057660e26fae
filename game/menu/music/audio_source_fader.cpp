// SPDX-License-Identifier: MIT
#include "game/menu/music/audio_source_fader.hpp"

#include <algorithm>
#include <stdexcept>

#include "engine/audio/audio_source.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "game/services/logger.hpp"

namespace Brindlecove::Music {

void AudioSourceFader::SetAudioSource(Audio::AudioSource* source) noexcept { _audioSource.Reset(source); }

Audio::AudioSource& AudioSourceFader::RequireSource() {
  if (!_audioSource) _audioSource.Reset(GetComponent<Audio::AudioSource>());
  if (!_audioSource) {
    throw std::logic_error("AudioSourceFader on \"" + GetGameObject().Name() +
                           "\" needs an AudioSource: set one or add one to the same object");
  }
  return *_audioSource;
}

void AudioSourceFader::Awake() {
  _startVolume = RequireSource().Volume();
  _fadeInPending = _fadeInOnAwake;
}

void AudioSourceFader::OnEnable() {
  // Sequences can only start once the component is live, which is after Awake.
  if (_fadeInPending) {
    _fadeInPending = false;
    FadeIn(0.0f);
  }
}

void AudioSourceFader::OnDisable() {
  // The engine stops this component's sequences; the flags must not stay set.
  _isFadingIn = false;
  _isFadingOut = false;
}

void AudioSourceFader::LoadClip(std::shared_ptr<Audio::AudioClip> clip) {
  Audio::AudioSource& source = RequireSource();
  if (source.Clip() == clip) {
    Logger::Info("track is already playing");
    return;
  }
  source.SetClip(std::move(clip));
}

float AudioSourceFader::Step() const {
  // A zero or negative fade time means no fade at all.
  if (!(_fadeTime > 0.0f)) return _startVolume > 0.0f ? _startVolume : 1.0f;
  return _startVolume * GetEngine().DeltaTime() / _fadeTime;
}

void AudioSourceFader::FadeIn(float waitTime) {
  if (_isFadingIn || _fadeIn.IsRunning()) return;
  _fadeIn = StartSequence(FadeInRoutine(waitTime));
}

void AudioSourceFader::FadeOut() {
  if (_isFadingOut) return;
  _fadeOut = StartSequence(FadeOutRoutine());
}

Core::Sequence AudioSourceFader::FadeInRoutine(float waitTime) {
  co_await Core::WaitSeconds{std::max(0.0f, waitTime)};
  Audio::AudioSource& source = RequireSource();
  // The new start supersedes a fade-out still running: left alone, its end
  // would stop the source that has just started playing.
  if (_fadeOut.IsRunning()) {
    _fadeOut.Stop();
    _isFadingOut = false;
  }
  _isFadingIn = true;
  source.SetVolume(0.0f);
  source.Play();
  while (source.Volume() < _startVolume) {
    const float next = source.Volume() + Step();
    if (next >= _startVolume) break;
    source.SetVolume(next);
    co_await Core::WaitFrames{1};
  }
  source.SetVolume(_startVolume);
  _isFadingIn = false;
}

Core::Sequence AudioSourceFader::FadeOutRoutine() {
  Audio::AudioSource& source = RequireSource();
  _isFadingOut = true;
  source.SetVolume(_startVolume);
  while (source.Volume() > 0.0f) {
    source.SetVolume(std::max(0.0f, source.Volume() - Step()));
    co_await Core::WaitFrames{1};
  }
  source.Stop();
  source.SetVolume(_startVolume);
  _isFadingOut = false;
}

}  // namespace Brindlecove::Music
