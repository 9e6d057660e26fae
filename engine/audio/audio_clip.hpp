// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Brindlecove::Audio {

struct AudioBackend;

// Decoded sound held by the device (an OpenAL buffer). Shared by the sources
// that play it; identity (the pointer) is what "the same clip" means.
class AudioClip {
 public:
  AudioClip(std::shared_ptr<AudioBackend> backend, unsigned buffer, std::string name, int channels,
            int sampleRate, std::int64_t frames);
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  [[nodiscard]] const std::string& Name() const noexcept { return _name; }
  [[nodiscard]] int Channels() const noexcept { return _channels; }
  [[nodiscard]] int SampleRate() const noexcept { return _sampleRate; }
  [[nodiscard]] std::int64_t Frames() const noexcept { return _frames; }
  [[nodiscard]] double Length() const noexcept {
    return _sampleRate > 0 ? static_cast<double>(_frames) / _sampleRate : 0.0;
  }
  [[nodiscard]] unsigned Buffer() const noexcept { return _buffer; }

 private:
  std::shared_ptr<AudioBackend> _backend;
  unsigned _buffer;
  std::string _name;
  int _channels;
  int _sampleRate;
  std::int64_t _frames;
};

}  // namespace Brindlecove::Audio
