// SPDX-License-Identifier: MIT
#include "content/music/tool/voice.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "content/music/tool/score.hpp"

namespace Brindlecove::MusicTool {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// ln(1000): an exponential decay reaches -60 dB after this many time constants.
constexpr double kSixtyDb = 6.907755;

// Deterministic noise, seeded per note (xorshift32).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : _state(seed != 0 ? seed : 0x9e3779b9u) {}
  double Next() noexcept {
    _state ^= _state << 13;
    _state ^= _state >> 17;
    _state ^= _state << 5;
    return static_cast<double>(_state) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t _state;
};

// Linear attack and decay, held sustain, linear release from wherever the
// level stood when the gate closed (a short note never jumps).
class Envelope {
 public:
  Envelope(const Instrument& i, std::int64_t gateFrames, int sampleRate)
      : _attack(std::max<std::int64_t>(1, std::llround(i.attack * sampleRate))),
        _decay(std::max<std::int64_t>(1, std::llround(i.decay * sampleRate))),
        _release(std::max<std::int64_t>(1, std::llround(i.release * sampleRate))),
        _gate(gateFrames),
        _sustain(i.sustain) {}

  [[nodiscard]] std::int64_t Length() const noexcept { return _gate + _release; }

  [[nodiscard]] double At(std::int64_t n) const noexcept {
    if (n < _gate) return Held(n);
    const double fromLevel = Held(_gate);
    const double left = 1.0 - static_cast<double>(n - _gate) / static_cast<double>(_release);
    return std::max(0.0, fromLevel * left);
  }

 private:
  [[nodiscard]] double Held(std::int64_t n) const noexcept {
    if (n < _attack) return static_cast<double>(n) / static_cast<double>(_attack);
    if (n < _attack + _decay) return 1.0 - (1.0 - _sustain) * static_cast<double>(n - _attack) / _decay;
    return _sustain;
  }

  std::int64_t _attack, _decay, _release, _gate;
  double _sustain;
};

// Topology-preserving state-variable low-pass: stable under a cutoff that
// moves every sample (the sweep).
class LowPass {
 public:
  LowPass(double resonance, int sampleRate) : _k(1.0 / (0.707 + resonance * 6.0)), _rate(sampleRate) {}
  double Process(double x, double cutoff) noexcept {
    const double fc = std::clamp(cutoff, 20.0, 0.45 * _rate);
    const double g = std::tan(std::numbers::pi * fc / _rate);
    const double a1 = 1.0 / (1.0 + g * (g + _k));
    const double v3 = x - _ic2;
    const double v1 = a1 * _ic1 + g * a1 * v3;
    const double v2 = _ic2 + g * v1;
    _ic1 = 2.0 * v1 - _ic1;
    _ic2 = 2.0 * v2 - _ic2;
    return v2;
  }

 private:
  double _k;
  double _rate;
  double _ic1 = 0.0, _ic2 = 0.0;
};

// Band-limiting step correction for the square and the saw (polyBLEP), so
// high notes do not fold back as audible whistles.
double PolyBlep(double t, double dt) noexcept {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

class Oscillator {
 public:
  Oscillator(Waveform waveform, std::uint32_t seed) : _waveform(waveform), _noise(seed) {}
  double Next(double phaseStep) noexcept {
    double out = 0.0;
    switch (_waveform) {
      case Waveform::Sine: out = std::sin(kTwoPi * _phase); break;
      case Waveform::Triangle: out = 4.0 * std::abs(_phase - 0.5) - 1.0; break;
      case Waveform::Square:
        out = (_phase < 0.5 ? 1.0 : -1.0) + PolyBlep(_phase, phaseStep) -
              PolyBlep(std::fmod(_phase + 0.5, 1.0), phaseStep);
        break;
      case Waveform::Saw: out = 2.0 * _phase - 1.0 - PolyBlep(_phase, phaseStep); break;
      default: out = _noise.Next(); break;
    }
    _phase += phaseStep;
    _phase -= std::floor(_phase);
    return out;
  }

 private:
  Waveform _waveform;
  Noise _noise;
  double _phase = 0.0;
};

std::vector<float> Tone(const Instrument& in, double frequency, std::int64_t gateFrames, int rate,
                        std::uint32_t seed) {
  const Envelope envelope(in, gateFrames, rate);
  std::vector<float> out(static_cast<std::size_t>(envelope.Length()));
  Oscillator first(in.waveform, seed);
  Oscillator second(in.waveform, seed * 2654435761u + 1u);
  const double detune = std::pow(2.0, in.detune / 1200.0);
  const double mix = in.detune > 0.0 ? 0.5 : 1.0;
  for (std::size_t n = 0; n < out.size(); ++n) {
    const double t = static_cast<double>(n) / rate;
    const double wobble = in.vibrato > 0.0 ? std::pow(2.0, in.vibrato / 1200.0 * std::sin(kTwoPi * 5.0 * t)) : 1.0;
    const double step = frequency * wobble / rate;
    double x = first.Next(step);
    if (in.detune > 0.0) x = (x + second.Next(step * detune)) * mix;
    out[n] = static_cast<float>(x * envelope.At(static_cast<std::int64_t>(n)));
  }
  return out;
}

// Karplus-Strong: a noise burst circulating in a delay line one period long,
// softened on every pass so the string loses its highs as it dies.
std::vector<float> Pluck(const Instrument& in, double frequency, std::int64_t gateFrames, int rate,
                         std::uint32_t seed) {
  const Envelope envelope(in, gateFrames, rate);
  const std::int64_t ringFrames = std::llround(in.ring * rate);
  std::vector<float> out(static_cast<std::size_t>(std::min(envelope.Length(), ringFrames)));
  // The two-point average delays by half a sample and the damping pole by
  // about d / (1 - d) samples at the fundamental; the rest is the period.
  const double lag = 0.5 + in.damping / (1.0 - in.damping);
  const double period = std::max(2.0, rate / frequency - lag);
  const auto delay = static_cast<std::size_t>(std::floor(period));
  const double fraction = period - static_cast<double>(delay);
  const std::size_t length = delay + 2;
  std::vector<double> line(length);
  Noise noise(seed);
  // A muted string starts from a duller burst (two poles: 12 dB an octave).
  double smooth = 0.0, smoother = 0.0;
  for (double& s : line) {
    smooth += (1.0 - in.damping) * (noise.Next() - smooth);
    smoother += (1.0 - in.damping) * (smooth - smoother);
    s = smoother;
  }
  const double loss = std::pow(10.0, -3.0 / (in.ring * frequency));
  std::size_t write = 0;
  double previous = 0.0;
  double damped = 0.0;
  for (std::size_t n = 0; n < out.size(); ++n) {
    const std::size_t a = (write + length - delay) % length;
    const std::size_t b = (write + length - delay - 1) % length;
    const double y = line[a] * (1.0 - fraction) + line[b] * fraction;
    damped += (1.0 - in.damping) * (0.5 * (y + previous) - damped);
    previous = y;
    line[write] = loss * damped;
    write = (write + 1) % length;
    out[n] = static_cast<float>(y * envelope.At(static_cast<std::int64_t>(n)));
  }
  // Cut at -60 dB when the ring ends before the release: faded over the
  // last 2 ms so even that small step is not heard.
  const std::size_t fade = std::min<std::size_t>(out.size(), static_cast<std::size_t>(0.002 * rate) + 1);
  for (std::size_t k = 0; k < fade; ++k) out[out.size() - 1 - k] *= static_cast<float>(k) / static_cast<float>(fade);
  return out;
}

// A soft drum: a sine falling quickly from drop x its pitch, with a short
// breath of noise on the hit.
std::vector<float> Drum(const Instrument& in, double frequency, int rate, std::uint32_t seed) {
  std::vector<float> out(static_cast<std::size_t>(std::llround(in.ring * rate)));
  Noise noise(seed);
  double phase = 0.0;
  const double fade = std::max(1.0, std::min(0.002 * rate, static_cast<double>(out.size())));
  for (std::size_t n = 0; n < out.size(); ++n) {
    const double t = static_cast<double>(n) / rate;
    const double pitch = frequency * (1.0 + (in.drop - 1.0) * std::exp(-t / 0.025));
    const double body = std::sin(kTwoPi * phase) * std::exp(-kSixtyDb * t / in.ring);
    const double breath = 0.25 * noise.Next() * std::exp(-t / 0.004);
    // Faded in over 2 ms and out over the last 2 ms, so neither end clicks.
    const double edges = std::min({1.0, static_cast<double>(n + 1) / fade, static_cast<double>(out.size() - n) / fade});
    out[n] = static_cast<float>((body + breath) * edges);
    phase += pitch / rate;
    phase -= std::floor(phase);
  }
  return out;
}

}  // namespace

std::vector<float> RenderVoice(const Instrument& instrument, double frequency, double velocity,
                               std::int64_t gateFrames, int sampleRate, std::uint32_t seed) {
  std::vector<float> out;
  switch (instrument.waveform) {
    case Waveform::Pluck: out = Pluck(instrument, frequency, gateFrames, sampleRate, seed); break;
    case Waveform::Drum: out = Drum(instrument, frequency, sampleRate, seed); break;
    default: out = Tone(instrument, frequency, gateFrames, sampleRate, seed); break;
  }
  if (instrument.cutoff > 0.0) {
    LowPass filter(instrument.resonance, sampleRate);
    const Envelope envelope(instrument, gateFrames, sampleRate);
    for (std::size_t n = 0; n < out.size(); ++n) {
      const double cutoff = instrument.cutoff + instrument.sweep * envelope.At(static_cast<std::int64_t>(n));
      out[n] = static_cast<float>(filter.Process(out[n], cutoff));
    }
  }
  const double level = instrument.gain * velocity;
  for (float& s : out) s = static_cast<float>(s * level);
  return out;
}

}  // namespace Brindlecove::MusicTool
