// SPDX-License-Identifier: MIT
#include "content/music/tool/renderer.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/music/tool/score.hpp"
#include "content/music/tool/voice.hpp"

namespace Brindlecove::MusicTool {
namespace {

// Turns a parsed score into one loop of audio and packs float samples as WAV bytes. Each note is
// rendered as a mono voice and panned into a dry mix bus and, scaled by the instrument's send,
// into a send bus. The echo then reads the send bus and adds its repeats to the mix, so it has to
// run after the last note and before the peak is measured for the final level. Both buses hold
// exactly one loop of frames, and in a seamless join whatever runs past the end wraps to the
// start.
struct Bus {
  std::vector<double> left, right;
  explicit Bus(std::size_t frames) : left(frames), right(frames) {}
};

// Stereo ping-pong echo over the send bus, which repeats every loop. The
// echo runs over the loop until what it held before the first pass has
// died below -120 dB, then its last pass is what plays: so its tail at the
// loop's end is the tail heard again at the start.
void AddEcho(const Score& score, const Bus& send, Bus& mix, LoopJoin join) {
  const Echo& echo = score.echo;
  const std::size_t frames = mix.left.size();
  if (echo.feedback <= 0.0 || echo.mix <= 0.0 || frames == 0) return;
  // At least one frame, so the delay lines are not empty, and at most one loop. At 120 BPM and
  // 48000 Hz, 0.75 beats give 18000 frames.
  const auto delay = static_cast<std::size_t>(
      std::clamp<std::int64_t>(score.FrameAt(echo.beats), 1, static_cast<std::int64_t>(frames)));
  int passes = 1;
  if (join == LoopJoin::Seamless) {
    const double echoesPerLoop = static_cast<double>(frames) / static_cast<double>(delay);
    // How much of an echo is left after one loop. With feedback 0.5 and a delay of a quarter loop
    // it is 0.5^4 = 0.0625; log(1e-6) / log(0.0625) is about 4.98, so 5 warm-up passes precede the
    // one that is mixed in. The 1e-300 floor keeps the logarithm finite if the power underflows to
    // zero.
    const double perLoop = std::pow(echo.feedback, echoesPerLoop);
    passes = 1 + std::clamp(static_cast<int>(std::ceil(std::log(1e-6) / std::log(std::max(perLoop, 1e-300)))), 1, 16);
  }
  // The lines, the position and the filter state carry over from pass to pass; resetting them
  // would bring back the silence the warm-up replaces.
  std::vector<double> lineLeft(delay), lineRight(delay);
  std::size_t at = 0;
  // A gentle low-pass in the feedback path: each repeat is darker, as in a room.
  const double darken = 1.0 - std::exp(-2.0 * std::numbers::pi * 3000.0 / score.sampleRate);
  double toneLeft = 0.0, toneRight = 0.0;
  for (int pass = 0; pass < passes; ++pass) {
    const bool last = pass == passes - 1;
    for (std::size_t n = 0; n < frames; ++n) {
      const double wetLeft = lineLeft[at];
      const double wetRight = lineRight[at];
      toneLeft += darken * (wetLeft - toneLeft);
      toneRight += darken * (wetRight - toneRight);
      // The input enters only the left line, as mono, and each line feeds the other: a hit sounds
      // left after one delay, right after two, left after three.
      lineLeft[at] = 0.5 * (send.left[n] + send.right[n]) + echo.feedback * toneRight;
      lineRight[at] = echo.feedback * toneLeft;
      at = at + 1 == delay ? 0 : at + 1;
      if (last) {
        mix.left[n] += echo.mix * wetLeft;
        mix.right[n] += echo.mix * wetRight;
      }
    }
  }
}

}  // namespace

std::vector<float> RenderLoop(const Score& score, LoopJoin join) {
  const auto frames = static_cast<std::size_t>(std::max<std::int64_t>(0, score.LoopFrames()));
  Bus mix(frames), send(frames);
  for (std::size_t i = 0; i < score.notes.size() && frames > 0; ++i) {
    const NoteEvent& note = score.notes[i];
    const Instrument& instrument = score.instruments[static_cast<std::size_t>(note.instrument)];
    const std::int64_t start = score.FrameAt(note.startBeat);
    // The difference of two rounded positions, so a note ends on the frame where the next one
    // begins.
    const std::int64_t gate = std::max<std::int64_t>(1, score.FrameAt(note.startBeat + note.lengthBeats) - start);
    // Seeded by the note's place in the score, so a re-render is identical.
    const auto seed = static_cast<std::uint32_t>(i * 2654435761u + 12345u);
    const std::vector<float> voice =
        RenderVoice(instrument, note.frequency, note.velocity, gate, score.sampleRate, seed);
    // Equal-power pan.
    const double angle = (instrument.pan + 1.0) * std::numbers::pi / 4.0;
    // The squares of the gains add up to 1: pan 0 gives about 0.707 on both sides, pan -1 gives 1
    // and 0.
    const double gainLeft = std::cos(angle), gainRight = std::sin(angle);
    for (std::size_t n = 0; n < voice.size(); ++n) {
      std::size_t at = static_cast<std::size_t>(start) + n;
      if (at >= frames) {
        if (join == LoopJoin::Cut) break;
        // Modulo, not one subtraction, as a tail may be longer than the loop: with 1000 frames,
        // frame 2300 lands on 300.
        at %= frames;  // the tail of the previous time round
      }
      mix.left[at] += voice[n] * gainLeft;
      mix.right[at] += voice[n] * gainRight;
      if (instrument.send > 0.0) {
        send.left[at] += voice[n] * gainLeft * instrument.send;
        send.right[at] += voice[n] * gainRight * instrument.send;
      }
    }
  }
  AddEcho(score, send, mix, join);

  double peak = 0.0;
  for (std::size_t n = 0; n < frames; ++n) peak = std::max({peak, std::abs(mix.left[n]), std::abs(mix.right[n])});
  // A level of -6 dB puts the peak at about 0.501. Silence gets scale 0, which avoids dividing by
  // zero.
  const double scale = peak > 0.0 ? std::pow(10.0, score.levelDb / 20.0) / peak : 0.0;
  std::vector<float> out(frames * 2);
  for (std::size_t n = 0; n < frames; ++n) {
    out[2 * n] = static_cast<float>(mix.left[n] * scale);
    out[2 * n + 1] = static_cast<float>(mix.right[n] * scale);
  }
  return out;
}

float Peak(std::span<const float> samples) noexcept {
  float peak = 0.0f;
  for (const float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

std::vector<std::uint8_t> EncodeWav(std::span<const float> samples, int channels, int sampleRate) {
  const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
  std::vector<std::uint8_t> out;
  out.reserve(44 + dataBytes);
  const auto u32 = [&out](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  const auto u16 = [&out](std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  const auto tag = [&out](const char* t) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(t[i]));
  };
  tag("RIFF");
  // RIFF counts what follows this field: 36 more header bytes and the data.
  u32(36 + dataBytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(static_cast<std::uint32_t>(channels));
  u32(static_cast<std::uint32_t>(sampleRate));
  u32(static_cast<std::uint32_t>(sampleRate * channels * 2));
  u16(static_cast<std::uint32_t>(channels * 2));
  u16(16);
  tag("data");
  u32(dataBytes);
  for (const float s : samples) {
    // Clamping before the cast keeps the result within -32767 to 32767, which fits 16 bits.
    const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
    u16(static_cast<std::uint16_t>(v));
  }
  return out;
}

}  // namespace Brindlecove::MusicTool
