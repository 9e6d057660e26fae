// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/math.hpp"

namespace Brindlecove::Effects {

struct SoundRequest {
  std::string clip;              // a clip name of the audio layer's folders
  float volume = 1.0f;           // 0..1, before the effects volume
  float pitch = 1.0f;
  float pan = 0.0f;              // -1 left .. 1 right
  std::optional<Core::Vec2> position;  // world position, for positional sounds
  bool loop = false;
};

using SoundId = std::uint32_t;  // 0 never names a sound

// The seam through which effect sequences make sound; the audio layer
// installs its implementation with SetAudioPort. Until then sounds are silent.
class AudioPort {
 public:
  virtual ~AudioPort() = default;
  // Starts a sound; 0 when it cannot (unknown clip, no device).
  virtual SoundId Play(const SoundRequest& request) = 0;
  virtual void Stop(SoundId sound) = 0;
  [[nodiscard]] virtual bool IsPlaying(SoundId sound) const = 0;
  // Seconds of a clip at pitch 1, 0 when unknown.
  [[nodiscard]] virtual float ClipLength(std::string_view clip) const = 0;
};

// The installed port (a silent one when none is). The port is borrowed: it
// must outlive its installation; SetAudioPort(nullptr) goes back to silence.
[[nodiscard]] AudioPort& GetAudioPort() noexcept;
void SetAudioPort(AudioPort* port) noexcept;

// Gamepad rumble, installed by the input layer the same way.
class HapticsPort {
 public:
  virtual ~HapticsPort() = default;
  // Motor strengths 0..1 for `seconds`.
  virtual void Rumble(float lowFrequency, float highFrequency, float seconds) = 0;
  virtual void StopRumble() = 0;
};

[[nodiscard]] HapticsPort& GetHapticsPort() noexcept;
void SetHapticsPort(HapticsPort* port) noexcept;

}  // namespace Brindlecove::Effects
