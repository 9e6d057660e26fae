// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>

namespace Brindlecove::Platform {
class SettingsFile;
}

namespace Brindlecove::Audio {

class AudioDevice;

// The music and effects volumes (0..1) of the options screen, applied to the
// device's two channels and kept in their own file across runs.
class SoundManager {
 public:
  // $XDG_CONFIG_HOME/brindlecove/sound.cfg
  [[nodiscard]] static std::filesystem::path DefaultStorage();

  // Reads the stored volumes (1 for a missing or unreadable value) and applies them.
  SoundManager(AudioDevice& device, std::filesystem::path storage = DefaultStorage());
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  [[nodiscard]] float MusicVolume() const noexcept { return _music; }
  [[nodiscard]] float EffectsVolume() const noexcept { return _effects; }
  // Clamped to 0..1 (non-finite values ignored), applied at once and saved.
  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);

 private:
  AudioDevice& _device;
  std::unique_ptr<Platform::SettingsFile> _storage;
  float _music = 1.0f;
  float _effects = 1.0f;
};

}  // namespace Brindlecove::Audio
