// SPDX-License-Identifier: MIT
#include "engine/audio/effects_audio.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_device.hpp"
#include "engine/audio/clip_folder.hpp"
#include "engine/audio/sound_source.hpp"

namespace Brindlecove::Audio {
namespace {

// Effect sounds are short; beyond this many at once the oldest gives way
// (OpenAL Soft mixes 256 sources by default, and music needs some).
constexpr std::size_t kMaxVoices = 64;

}  // namespace

EffectsAudio::EffectsAudio(AudioDevice& device) : _device(device) {}

EffectsAudio::~EffectsAudio() {
  // Clears the port only while it is still this object, so one installed later is left in place.
  if (_installed && &Effects::GetAudioPort() == this) Effects::SetAudioPort(nullptr);
}

void EffectsAudio::Install() noexcept {
  Effects::SetAudioPort(this);
  _installed = true;
}

void EffectsAudio::AddClips(const ClipFolder& folder) {
  // All() returns a fresh vector, so moving out of it leaves the folder's own pointers intact.
  for (auto& clip : folder.All()) AddClip(std::move(clip));
}

void EffectsAudio::AddClip(std::shared_ptr<AudioClip> clip) {
  if (!clip) return;
  const std::string name = clip->Name();
  _clips[name] = std::move(clip);
}

void EffectsAudio::SetListener(Core::Vec2 center, float halfWidth) noexcept {
  _listener = center;
  // A zero, negative or non-finite width becomes 0, which Play takes as no window set; this also
  // keeps its division from dividing by zero.
  _listenerHalfWidth = std::isfinite(halfWidth) && halfWidth > 0.0f ? halfWidth : 0.0f;
}

void EffectsAudio::ReleaseFinished() {
  std::erase_if(_voices, [](const Voice& v) { return !v.source->IsPlaying(); });
}

Effects::SoundId EffectsAudio::Play(const Effects::SoundRequest& request) {
  const auto clip = _clips.find(request.clip);
  if (clip == _clips.end()) return 0;
  // Finished voices go first, so a sounding one is cut only when 64 remain. New voices are
  // appended, so the front is the oldest.
  ReleaseFinished();
  if (_voices.size() >= kMaxVoices) _voices.erase(_voices.begin());

  auto source = std::make_unique<SoundSource>(_device, AudioChannel::Effects);
  source->SetClip(clip->second);
  source->SetVolume(request.volume);
  source->SetPitch(request.pitch);
  float pan = request.pan;
  if (request.position && _listenerHalfWidth > 0.0f) {
    // With the listener at x 10 and half width 8, a sound at x 14 gets pan 0.5. One at x 26 gives
    // 2, which SetPan clamps to 1.
    pan = (request.position->x - _listener.x) / _listenerHalfWidth;
  }
  source->SetPan(pan);
  source->SetLoop(request.loop);
  source->Play();
  const Effects::SoundId id = _nextId++;
  if (_nextId == 0) _nextId = 1;  // 0 never names a sound, even after wrapping
  _voices.push_back(Voice{id, std::move(source)});
  return id;
}

// Erasing the voice destroys its source, which stops the sound. An id that is 0 or already
// released matches nothing.
void EffectsAudio::Stop(Effects::SoundId sound) {
  std::erase_if(_voices, [&](const Voice& v) { return v.id == sound; });
}

bool EffectsAudio::IsPlaying(Effects::SoundId sound) const {
  const auto it = std::find_if(_voices.begin(), _voices.end(), [&](const Voice& v) { return v.id == sound; });
  // A voice that has ended may still be in the list until the next Play, so the source itself is
  // asked as well.
  return it != _voices.end() && it->source->IsPlaying();
}

float EffectsAudio::ClipLength(std::string_view clip) const {
  const auto it = _clips.find(clip);
  return it == _clips.end() ? 0.0f : static_cast<float>(it->second->Length());
}

}  // namespace Brindlecove::Audio
