// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

namespace Brindlecove::Audio {

class AudioDevice;
struct AudioBackend;

// Parameters of the standard EFX reverb, with its defaults (a generic room).
struct ReverbSettings {
  float density = 1.0f;             // 0..1
  float diffusion = 1.0f;           // 0..1
  float gain = 0.32f;               // 0..1, level of the wet signal
  float gainHF = 0.89f;             // 0..1
  float decayTime = 1.49f;          // 0.1..20 s
  float decayHFRatio = 0.83f;       // 0.1..2
  float reflectionsGain = 0.05f;    // 0..3.16
  float reflectionsDelay = 0.007f;  // 0..0.3 s
  float lateReverbGain = 1.26f;     // 0..10
  float lateReverbDelay = 0.011f;   // 0..0.1 s
  float airAbsorptionGainHF = 0.994f;

  // A stone cell: long, dense tail.
  [[nodiscard]] static ReverbSettings StoneRoom();
  // A large hall: very long tail, late reflections.
  [[nodiscard]] static ReverbSettings Hall();
};

// One reverb on the device (an EFX effect in an auxiliary slot). Several
// sources may share it. On a device without EFX it exists but does nothing.
class ReverbEffect {
 public:
  explicit ReverbEffect(AudioDevice& device, const ReverbSettings& settings = {});
  ~ReverbEffect();
  ReverbEffect(const ReverbEffect&) = delete;
  ReverbEffect& operator=(const ReverbEffect&) = delete;

  // Out-of-range values are clamped to the ranges above.
  void SetSettings(const ReverbSettings& settings);
  [[nodiscard]] const ReverbSettings& Settings() const noexcept { return _settings; }
  [[nodiscard]] bool IsAvailable() const noexcept { return _slot != 0; }
  [[nodiscard]] unsigned Slot() const noexcept { return _slot; }

 private:
  std::shared_ptr<AudioBackend> _backend;
  ReverbSettings _settings;
  unsigned _effect = 0;
  unsigned _slot = 0;
};

}  // namespace Brindlecove::Audio
