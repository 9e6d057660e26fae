// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Brindlecove::MusicTool {

enum class Waveform { Sine, Triangle, Square, Saw, Noise, Pluck, Drum };

// One voice of the mixer: an oscillator (or string, or drum) with its
// envelope, filter, level and place in the stereo field.
struct Instrument {
  std::string name;
  Waveform waveform = Waveform::Sine;
  double attack = 0.005;  // seconds
  double decay = 0.1;     // seconds
  double sustain = 0.8;   // level 0..1
  double release = 0.08;  // seconds; also what keeps a note's end from clicking
  double gain = 0.5;      // the mixer's fader for this instrument
  double pan = 0.0;       // -1 left .. 1 right
  double cutoff = 0.0;    // Hz of the low-pass; 0 leaves the voice unfiltered
  double resonance = 0.0; // 0..0.9
  double sweep = 0.0;     // Hz added to the cutoff at the envelope's peak
  double detune = 0.0;    // cents of a second oscillator; 0 plays one
  double vibrato = 0.0;   // cents of a 5 Hz vibrato
  double ring = 1.5;      // pluck and drum: seconds to fall by 60 dB
  double damping = 0.3;   // pluck: 0 bright .. 0.95 muted
  double drop = 3.0;      // drum: start pitch as a multiple of the note's
  double send = 0.0;      // level sent to the echo
  double pitch = 110.0;   // Hz of an "x" hit
};

struct NoteEvent {
  int instrument = 0;       // index into Score::instruments
  double startBeat = 0.0;   // within the loop
  double lengthBeats = 0.0; // gate length
  double frequency = 0.0;   // Hz
  double velocity = 1.0;    // 0..1
};

// A ping-pong echo shared by every instrument that sends to it.
struct Echo {
  double beats = 0.75;
  double feedback = 0.0;  // 0 switches the echo off
  double mix = 1.0;       // level of the echo's return
};

// A parsed score: the whole loop as a flat list of notes.
struct Score {
  std::string title;
  double tempo = 90.0;    // beats per minute
  double levelDb = -3.0;  // peak of the mixed loop, dB below full scale
  int sampleRate = 44100;
  Echo echo;
  std::vector<Instrument> instruments;
  std::vector<NoteEvent> notes;
  double loopBeats = 0.0;

  [[nodiscard]] double SecondsPerBeat() const noexcept { return 60.0 / tempo; }
  // Frame of a beat position, rounded the same way for notes and the loop end.
  [[nodiscard]] std::int64_t FrameAt(double beat) const noexcept;
  [[nodiscard]] std::int64_t LoopFrames() const noexcept { return FrameAt(loopBeats); }
};

struct ScoreResult {
  std::optional<Score> score;
  std::string error;  // "line N: ..." when score is empty
  explicit operator bool() const noexcept { return score.has_value(); }
};

// Parses the score text format described in docs/music.md. Never throws on
// bad text: the error names the line and what is wrong.
[[nodiscard]] ScoreResult ParseScore(std::string_view text);
[[nodiscard]] ScoreResult LoadScore(const std::filesystem::path& file);

// "A4" -> 440 Hz, "C#3", "Bb1"; none for anything else.
[[nodiscard]] std::optional<double> NoteFrequency(std::string_view name) noexcept;

}  // namespace Brindlecove::MusicTool
