// SPDX-License-Identifier: MIT
#include "engine/audio/audio_log.hpp"

#include <cstdio>
#include <utility>

namespace Brindlecove::Audio {
namespace {

AudioLogSink& Sink() {
  static AudioLogSink sink;
  return sink;
}

}  // namespace

void SetAudioLogSink(AudioLogSink sink) { Sink() = std::move(sink); }

void AudioLog(AudioLogLevel level, std::string_view message) {
  if (Sink()) {
    Sink()(level, message);
    return;
  }
  std::fprintf(stderr, "[Audio] %s%.*s\n", level == AudioLogLevel::Warning ? "warning: " : "",
               static_cast<int>(message.size()), message.data());
}

}  // namespace Brindlecove::Audio
