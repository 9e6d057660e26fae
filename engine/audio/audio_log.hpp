// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <string_view>

namespace Brindlecove::Audio {

enum class AudioLogLevel { Info, Warning };

// Where the audio layer reports what a player should know about (no sound
// device, a clip that failed to load). Without a sink lines go to the platform log.
using AudioLogSink = std::function<void(AudioLogLevel, std::string_view)>;
void SetAudioLogSink(AudioLogSink sink);
void AudioLog(AudioLogLevel level, std::string_view message);

}  // namespace Brindlecove::Audio
