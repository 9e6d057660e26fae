// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>

namespace Brindlecove::Audio {

class AudioDevice;

// The music and effects volumes (0..1) of the options screen, applied to the
// device's two channels and kept in their own file across runs. Setting a
// volume applies it at once; SaveSettings writes both (the options screen
// batches slider movements into one save).
class SoundManager {
 public:
  // $XDG_CONFIG_HOME/brindlecove/sound.cfg
  [[nodiscard]] static std::filesystem::path DefaultStorage();

  // Loads the stored volumes and applies them.
  explicit SoundManager(AudioDevice& device, std::filesystem::path storage = DefaultStorage());
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Re-reads the file: 1 for a missing or unreadable value, stored values
  // clamped to 0..1. Applies them.
  void LoadSettings();
  // False when the file could not be written (the volumes still apply).
  bool SaveSettings();

  [[nodiscard]] float MusicVolume() const noexcept { return _music; }
  [[nodiscard]] float EffectsVolume() const noexcept { return _effects; }
  // Clamped to 0..1 (non-finite values ignored) and applied at once.
  void SetMusicVolume(float volume);
  void SetEffectsVolume(float volume);

 private:
  AudioDevice& _device;
  std::filesystem::path _path;
  float _music = 1.0f;
  float _effects = 1.0f;
};

}  // namespace Brindlecove::Audio
