// SPDX-License-Identifier: MIT
#include "engine/audio/sound_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_device.hpp"
#include "engine/audio/audio_log.hpp"
#include "engine/platform/settings_file.hpp"

namespace Brindlecove::Audio {
namespace {

constexpr const char* kMusicKey = "musicVolume";
constexpr const char* kEffectsKey = "effectsVolume";

float Stored(const Platform::SettingsFile& file, const char* key) {
  const auto value = file.GetFloat(key);
  return value ? std::clamp(*value, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

std::filesystem::path SoundManager::DefaultStorage() { return Platform::ConfigDirectory() / "sound.cfg"; }

SoundManager::SoundManager(AudioDevice& device, std::filesystem::path storage)
    : _device(device), _storage(std::make_unique<Platform::SettingsFile>(std::move(storage))) {
  _music = Stored(*_storage, kMusicKey);
  _effects = Stored(*_storage, kEffectsKey);
  _device.SetChannelVolume(AudioChannel::Music, _music);
  _device.SetChannelVolume(AudioChannel::Effects, _effects);
}

SoundManager::~SoundManager() = default;

void SoundManager::SetMusicVolume(float volume) {
  if (!std::isfinite(volume)) return;
  _music = std::clamp(volume, 0.0f, 1.0f);
  _device.SetChannelVolume(AudioChannel::Music, _music);
  if (!_storage->SetFloat(kMusicKey, _music)) AudioLog(AudioLogLevel::Warning, "Could not save the music volume");
}

void SoundManager::SetEffectsVolume(float volume) {
  if (!std::isfinite(volume)) return;
  _effects = std::clamp(volume, 0.0f, 1.0f);
  _device.SetChannelVolume(AudioChannel::Effects, _effects);
  if (!_storage->SetFloat(kEffectsKey, _effects)) AudioLog(AudioLogLevel::Warning, "Could not save the effects volume");
}

}  // namespace Brindlecove::Audio
