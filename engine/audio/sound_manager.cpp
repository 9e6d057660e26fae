// SPDX-License-Identifier: MIT
#include "engine/audio/sound_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_log.hpp"
#include "engine/platform/settings_file.hpp"

namespace Brindlecove::Audio {
namespace {

// Keeps the music and effects volumes in step between a settings file, two cached values and the
// device's channels. Loading and setting both update the cache and the channel together, while
// saving writes only the cache, so changes reach the file only through SaveSettings.
constexpr const char* kMusicKey = "musicVolume";
constexpr const char* kEffectsKey = "effectsVolume";

float Stored(const Platform::SettingsFile& file, const char* key) { return file.GetFloatClamped(key, 0.0f, 1.0f, 1.0f); }

}  // namespace

std::filesystem::path SoundManager::DefaultStorage() { return Platform::ConfigDirectory() / "sound.cfg"; }

SoundManager::SoundManager(AudioDevice& device, std::filesystem::path storage)
    : _device(device), _path(std::move(storage)) {
  LoadSettings();
}

SoundManager::~SoundManager() = default;

// Opens the file afresh on each call, so volumes changed but not saved are replaced by the stored
// ones.
void SoundManager::LoadSettings() {
  const Platform::SettingsFile file(_path);
  _music = Stored(file, kMusicKey);
  _effects = Stored(file, kEffectsKey);
  _device.SetChannelVolume(AudioChannel::Music, _music);
  _device.SetChannelVolume(AudioChannel::Effects, _effects);
}

bool SoundManager::SaveSettings() {
  Platform::SettingsFile file(_path);
  // The second write is attempted only if the first succeeds.
  const bool saved = file.SetFloat(kMusicKey, _music) && file.SetFloat(kEffectsKey, _effects);
  if (!saved) AudioLog(AudioLogLevel::Warning, "Could not save the sound settings to " + _path.string());
  return saved;
}

void SoundManager::SetMusicVolume(float volume) {
  // Must come before the clamp, because std::clamp lets NaN through. Infinity is ignored as well
  // rather than taken as full volume.
  if (!std::isfinite(volume)) return;
  _music = std::clamp(volume, 0.0f, 1.0f);
  _device.SetChannelVolume(AudioChannel::Music, _music);
}

void SoundManager::SetEffectsVolume(float volume) {
  if (!std::isfinite(volume)) return;
  _effects = std::clamp(volume, 0.0f, 1.0f);
  _device.SetChannelVolume(AudioChannel::Effects, _effects);
}

}  // namespace Brindlecove::Audio
