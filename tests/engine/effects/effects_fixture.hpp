// SPDX-License-Identifier: MIT
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/effects/audio_port.hpp"

namespace Brindlecove::Effects::Testing {

// Records what effect sequences ask of the audio and haptics layers.
class RecordingPorts final : public AudioPort, public HapticsPort {
 public:
  struct Rumble {
    float low, high, seconds;
  };
  std::vector<SoundRequest> played;
  std::vector<SoundId> stopped;
  std::vector<Rumble> rumbles;
  int rumbleStops = 0;
  float clipLength = 0.75f;

  SoundId Play(const SoundRequest& request) override {
    played.push_back(request);
    return static_cast<SoundId>(played.size());
  }
  void Stop(SoundId sound) override { stopped.push_back(sound); }
  [[nodiscard]] bool IsPlaying(SoundId) const override { return false; }
  [[nodiscard]] float ClipLength(std::string_view clip) const override { return clip.empty() ? 0.0f : clipLength; }
  void Rumble(float low, float high, float seconds) override { rumbles.push_back({low, high, seconds}); }
  void StopRumble() override { ++rumbleStops; }
};

// An engine on a manual clock with frames of 1/64 s (exact in binary, so
// times like 0.25 s land on a frame).
class EffectsTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 64.0;
  EffectsTest() {
    SetAudioPort(&ports);
    SetHapticsPort(&ports);
  }
  ~EffectsTest() override {
    SetAudioPort(nullptr);
    SetHapticsPort(nullptr);
  }
  void Frame() {
    clock.Advance(kFrame);
    engine.Tick();
  }
  // Ticks until `seconds` of game time have passed since the last call to Rewind.
  void RunUntil(double seconds) {
    while (elapsed + kFrame / 2 < seconds) {
      Frame();
      elapsed += kFrame;
    }
  }
  void Rewind() { elapsed = 0.0; }

  RecordingPorts ports;
  Core::ManualClock clock;
  Core::Engine engine{clock};
  double elapsed = 0.0;
};

}  // namespace Brindlecove::Effects::Testing
