// SPDX-License-Identifier: MIT
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Brindlecove::Audio {

class AudioClip;
struct AudioBackend;

enum class AudioDeviceKind {
  Hardware,  // a real output device
  Silent,    // no output device could be opened: played sounds go nowhere
  Loopback,  // rendered on demand by Render() (tests, offline mixing)
};

enum class AudioChannel { Music = 0, Effects = 1 };

struct ClipLoadResult {
  std::shared_ptr<AudioClip> clip;
  std::string error;  // set when clip is null
  explicit operator bool() const noexcept { return clip != nullptr; }
};

// One OpenAL device with its context. Clips and sources keep the device's
// state alive, so destruction order among them does not matter.
class AudioDevice {
 public:
  // Opens the named output device (the system default for an empty name).
  // When that fails the device becomes Silent and says so once per process
  // in the audio log; it never throws for a missing sound card.
  static std::unique_ptr<AudioDevice> Open(const std::string& deviceName = {});
  // A device that renders only when asked: stereo float samples at sampleRate.
  // Throws std::runtime_error when OpenAL offers no loopback rendering.
  static std::unique_ptr<AudioDevice> OpenLoopback(int sampleRate = 48000);

  // The device components play on: the one given to SetShared, or else the
  // system default opened on first use (silent without a sound card).
  [[nodiscard]] static AudioDevice& Shared();
  // Not owned; null goes back to the default. Sources created before keep
  // the device they were created on.
  static void SetShared(AudioDevice* device) noexcept;

  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  [[nodiscard]] AudioDeviceKind Kind() const noexcept;
  [[nodiscard]] bool IsSilent() const noexcept { return Kind() == AudioDeviceKind::Silent; }
  [[nodiscard]] int SampleRate() const noexcept;
  // Whether reverb (EFX) is available; without it reverb requests are ignored.
  [[nodiscard]] bool HasReverb() const noexcept;

  // Advances a Silent device by dt seconds so sources finish as they would
  // on a real one; does nothing for the other kinds (call once per frame).
  void Update(double dt);

  // Loopback only: mixes the next frames and returns them interleaved
  // (left, right). Throws std::logic_error on another kind.
  std::vector<float> Render(int frames);

  // Gain of a whole channel (0..1), multiplied into every source on it.
  void SetChannelVolume(AudioChannel channel, float volume);
  [[nodiscard]] float ChannelVolume(AudioChannel channel) const noexcept;

  // Decodes a WAV, OGG or FLAC file (mono or stereo) with libsndfile. The
  // clip's name is the file name without extension.
  [[nodiscard]] ClipLoadResult LoadClip(const std::filesystem::path& file);
  // A clip from interleaved float samples in [-1, 1] (1 or 2 channels).
  [[nodiscard]] std::shared_ptr<AudioClip> CreateClip(std::string name, std::span<const float> samples,
                                                      int channels, int sampleRate);

  [[nodiscard]] const std::shared_ptr<AudioBackend>& Backend() const noexcept { return _backend; }

 private:
  explicit AudioDevice(std::shared_ptr<AudioBackend> backend);
  std::shared_ptr<AudioBackend> _backend;
};

// Writes interleaved float samples as a 16-bit PCM WAV; false on failure.
bool WriteWav(const std::filesystem::path& file, std::span<const float> samples, int channels, int sampleRate);

}  // namespace Brindlecove::Audio
