// SPDX-License-Identifier: MIT
#include "engine/effects/audio_port.hpp"

namespace Brindlecove::Effects {

namespace {

// Keeps the current audio and haptics ports and falls back to do-nothing ones, so callers can use
// the getters without a null check.
class SilentAudio final : public AudioPort {
 public:
  // Returning 0, the id that names no sound, tells the caller nothing started.
  SoundId Play(const SoundRequest&) override { return 0; }
  void Stop(SoundId) override {}
  [[nodiscard]] bool IsPlaying(SoundId) const override { return false; }
  [[nodiscard]] float ClipLength(std::string_view) const override { return 0.0f; }
};

class NoHaptics final : public HapticsPort {
 public:
  void Rumble(float, float, float) override {}
  void StopRumble() override {}
};

SilentAudio gSilent;
NoHaptics gNoHaptics;
// Null means nothing is installed; the getters then pick the silent objects above.
AudioPort* gAudio = nullptr;
HapticsPort* gHaptics = nullptr;

}  // namespace

AudioPort& GetAudioPort() noexcept { return gAudio ? *gAudio : gSilent; }
void SetAudioPort(AudioPort* port) noexcept { gAudio = port; }
HapticsPort& GetHapticsPort() noexcept { return gHaptics ? *gHaptics : gNoHaptics; }
void SetHapticsPort(HapticsPort* port) noexcept { gHaptics = port; }

}  // namespace Brindlecove::Effects
