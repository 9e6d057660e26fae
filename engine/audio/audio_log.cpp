// SPDX-License-Identifier: MIT
#include "engine/audio/audio_log.hpp"

#include <string>
#include <utility>

#include "engine/core/platform_log.hpp"

namespace Brindlecove::Audio {
namespace {

// Hands each audio message to the installed sink, or to the platform log when none is set; the
// function-local static is built on first use, so there is no start-up order to respect.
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
  Core::PlatformLog::Write(level == AudioLogLevel::Warning ? Core::LogChannel::Warning : Core::LogChannel::Information,
                           "[Audio] " + std::string(message));
}

}  // namespace Brindlecove::Audio
