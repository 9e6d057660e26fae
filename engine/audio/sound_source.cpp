// SPDX-License-Identifier: MIT
#include "engine/audio/sound_source.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_backend.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/reverb.hpp"

namespace Brindlecove::Audio {
namespace {

// Plays a main clip on one OpenAL source and overlapping one-shots on short-lived extra sources.
// Setters store their value first and then push it to the sources that exist, so a value set
// without a usable context is kept. Each object enters itself in the backend's source list and
// leaves it on destruction. Finished one-shots are not deleted when they end, but on the next Stop
// or PlayOneShot.
constexpr std::size_t kMaxOneShots = 16;

float Finite(float value, float fallback) { return std::isfinite(value) ? value : fallback; }

bool SourcePlaying(unsigned source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

SoundSource::SoundSource(AudioDevice& device, AudioChannel channel)
    : _backend(device.Backend()), _channel(channel) {
  _backend->sources.push_back(this);
  if (!_backend->MakeCurrent()) return;
  alGenSources(1, &_main);
  Apply(_main);
}

SoundSource::~SoundSource() {
  auto& sources = _backend->sources;
  // Done before the context check, so the backend's list never keeps a pointer to a destroyed
  // object.
  sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
  if (!_backend->MakeCurrent()) return;
  // The AL sources go before the members are destroyed, because OpenAL refuses to delete a buffer
  // that is still attached to a source.
  for (const OneShot& shot : _oneShots) {
    alSourceStop(shot.source);
    alDeleteSources(1, &shot.source);
  }
  if (_main != 0) {
    alSourceStop(_main);
    alSourcei(_main, AL_BUFFER, 0);
    alDeleteSources(1, &_main);
  }
}

void SoundSource::Apply(unsigned source) const {
  // Relative to the listener at distance 1: x is the pan and no distance
  // attenuation applies, whatever the clip's position in the world.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  // Places the source on a unit half circle in front of the listener: pan 0.6 gives z -0.8, and
  // 0.36 + 0.64 = 1.
  alSource3f(source, AL_POSITION, _pan, 0.0f, -std::sqrt(std::max(0.0f, 1.0f - _pan * _pan)));
  alSourcef(source, AL_PITCH, _pitch);
  const ALint slot = (_reverb && _reverb->IsAvailable()) ? static_cast<ALint>(_reverb->Slot()) : AL_EFFECTSLOT_NULL;
  // With no usable reverb the null slot is sent, which also undoes an earlier routing. The call
  // exists only with EFX, hence the check.
  if (_backend->efx) alSource3i(source, AL_AUXILIARY_SEND_FILTER, slot, 0, AL_FILTER_NULL);
}

void SoundSource::ApplyGain(unsigned source, float scale) const {
  // Volume 0.5, scale 0.5 and a channel at 0.8 give a gain of 0.2.
  alSourcef(source, AL_GAIN, _volume * scale * _backend->channelVolumes[static_cast<std::size_t>(_channel)]);
}

void SoundSource::RefreshGain() {
  if (!_backend->MakeCurrent()) return;
  if (_main != 0) ApplyGain(_main, 1.0f);
  for (const OneShot& shot : _oneShots) ApplyGain(shot.source, shot.scale);
}

void SoundSource::SetClip(std::shared_ptr<AudioClip> clip) {
  if (!_backend->MakeCurrent() || _main == 0) {
    _clip = std::move(clip);
    return;
  }
  // OpenAL rejects a new buffer on a playing source, so it is stopped first. The old clip is
  // released only after its buffer has been detached.
  alSourceStop(_main);
  alSourcei(_main, AL_BUFFER, clip ? static_cast<ALint>(clip->Buffer()) : 0);
  _clip = std::move(clip);
}

void SoundSource::Play() {
  if (!_clip || !_backend->MakeCurrent() || _main == 0) return;
  // Apply does not touch gain or looping, so both are set here before the sound starts.
  ApplyGain(_main, 1.0f);
  alSourcei(_main, AL_LOOPING, _loop ? AL_TRUE : AL_FALSE);
  alSourceRewind(_main);
  alSourcePlay(_main);
}

void SoundSource::Stop() {
  if (!_backend->MakeCurrent()) return;
  if (_main != 0) alSourceStop(_main);
  for (const OneShot& shot : _oneShots) alSourceStop(shot.source);
  ReapOneShots();
}

void SoundSource::ReapOneShots() {
  // The predicate deletes the AL source as a side effect, which works because remove_if calls it
  // exactly once per element.
  auto finished = [](const OneShot& shot) {
    if (SourcePlaying(shot.source)) return false;
    alDeleteSources(1, &shot.source);
    return true;
  };
  _oneShots.erase(std::remove_if(_oneShots.begin(), _oneShots.end(), finished), _oneShots.end());
}

void SoundSource::PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale) {
  if (!clip || !_backend->MakeCurrent()) return;
  // Frees finished sources first, so a sounding one-shot is cut only when 16 are still active. The
  // front entry is the oldest.
  ReapOneShots();
  if (_oneShots.size() >= kMaxOneShots) {
    alSourceStop(_oneShots.front().source);
    alDeleteSources(1, &_oneShots.front().source);
    _oneShots.erase(_oneShots.begin());
  }
  ALuint source = 0;
  alGenSources(1, &source);
  // If OpenAL cannot provide another source, this one-shot is dropped and the rest play on.
  if (source == 0) return;
  const float scale = std::clamp(Finite(volumeScale, 1.0f), 0.0f, 1.0f);
  Apply(source);
  ApplyGain(source, scale);
  alSourcei(source, AL_BUFFER, static_cast<ALint>(clip->Buffer()));
  alSourcePlay(source);
  // The scale is kept so that RefreshGain can recompute this shot's gain when the volume or
  // channel changes.
  _oneShots.push_back(OneShot{source, scale, std::move(clip)});
}

bool SoundSource::IsPlaying() const {
  if (!_backend->MakeCurrent()) return false;
  if (_main != 0 && SourcePlaying(_main)) return true;
  return std::any_of(_oneShots.begin(), _oneShots.end(), [](const OneShot& s) { return SourcePlaying(s.source); });
}

double SoundSource::Time() const {
  if (!_backend->MakeCurrent() || _main == 0) return 0.0;
  ALfloat seconds = 0;
  alGetSourcef(_main, AL_SEC_OFFSET, &seconds);
  return seconds;
}

void SoundSource::SetVolume(float volume) {
  // A non-finite value keeps the current volume; 1.5 becomes 1.
  _volume = std::clamp(Finite(volume, _volume), 0.0f, 1.0f);
  RefreshGain();
}

void SoundSource::SetPitch(float pitch) {
  // The lower limit stays above zero because OpenAL accepts only positive pitch.
  _pitch = std::clamp(Finite(pitch, _pitch), 0.01f, 4.0f);
  if (!_backend->MakeCurrent()) return;
  if (_main != 0) alSourcef(_main, AL_PITCH, _pitch);
  for (const OneShot& shot : _oneShots) alSourcef(shot.source, AL_PITCH, _pitch);
}

void SoundSource::SetPan(float pan) {
  _pan = std::clamp(Finite(pan, _pan), -1.0f, 1.0f);
  if (!_backend->MakeCurrent()) return;
  if (_main != 0) Apply(_main);
  for (const OneShot& shot : _oneShots) Apply(shot.source);
}

void SoundSource::SetLoop(bool loop) {
  _loop = loop;
  // Only the main source loops. A looping one-shot would never finish and so never be reaped.
  if (_backend->MakeCurrent() && _main != 0) alSourcei(_main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void SoundSource::SetChannel(AudioChannel channel) {
  _channel = channel;
  // Channel volume is part of the gain, so sounds already playing move to the new channel's level
  // at once.
  RefreshGain();
}

void SoundSource::SetReverb(std::shared_ptr<ReverbEffect> reverb) {
  _reverb = std::move(reverb);
  if (!_backend->MakeCurrent()) return;
  // Sends are set per source, so one-shots already playing must be rerouted along with the main
  // one.
  if (_main != 0) Apply(_main);
  for (const OneShot& shot : _oneShots) Apply(shot.source);
}

}  // namespace Brindlecove::Audio
