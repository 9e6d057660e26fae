// SPDX-License-Identifier: MIT
#include "content/music/tool/score.hpp"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace Brindlecove::MusicTool {
namespace {

// Ten minutes of loop and 100000 notes are far beyond any track of ours and
// keep a mistyped repeat count from filling the memory.
constexpr double kMaxLoopSeconds = 600.0;
// Arrange checks this after each repeat, so the list can exceed it by one round of a song line
// before parsing fails.
constexpr std::size_t kMaxNotes = 100000;

// One instrument's row in a pattern. Several lanes of a pattern may use the same instrument.
struct Lane {
  int instrument = 0;
  std::vector<NoteEvent> notes;  // startBeat relative to the pattern
};

// A grid of equal steps, with the step size in beats: the default 16 steps of 0.25 last 4 beats.
struct Pattern {
  int steps = 16;
  double step = 0.25;
  std::vector<Lane> lanes;
  [[nodiscard]] double Beats() const noexcept { return steps * step; }
};

// Pattern names stay text until Arrange looks them up, so a song may name patterns defined further
// down. The line number is kept so that errors found then still point at the right line.
struct SongLine {
  int line = 0;
  std::vector<std::string> patterns;
  int repeats = 1;
};

// The returned views point into the given line, so its text has to outlive them. A blank or
// comment-only line gives an empty vector.
std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    if (i >= line.size() || line[i] == '#') break;
    const std::size_t start = i;
    // '#' opens a comment only where a word would start: C#3 is a note.
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    out.push_back(line.substr(start, i - start));
  }
  return out;
}

// The whole text has to be a number, so "1.5x" and an empty text fail. from_chars also accepts
// "inf" and "nan"; they are refused here because a NaN would slip through range checks of the form
// value < min || value > max.
std::optional<double> Number(std::string_view text) {
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Same whole-text rule as Number; a value that does not fit an int gives nullopt too.
std::optional<int> Integer(std::string_view text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<Waveform> WaveformNamed(std::string_view name) {
  static const std::map<std::string_view, Waveform> kNames = {
      {"sine", Waveform::Sine},   {"triangle", Waveform::Triangle}, {"square", Waveform::Square},
      {"saw", Waveform::Saw},     {"noise", Waveform::Noise},       {"pluck", Waveform::Pluck},
      {"drum", Waveform::Drum}};
  const auto it = kNames.find(name);
  if (it == kNames.end()) return std::nullopt;
  return it->second;
}

// Ties a key to the Instrument field it sets and its inclusive range, so InstrumentLine handles
// each key the same way and a new setting of type double needs only a row in the table.
struct Setting {
  double Instrument::*member;
  double min;
  double max;
};

const std::map<std::string_view, Setting>& InstrumentSettings() {
  static const std::map<std::string_view, Setting> kSettings = {
      {"attack", {&Instrument::attack, 0.0, 10.0}},    {"decay", {&Instrument::decay, 0.0, 10.0}},
      {"sustain", {&Instrument::sustain, 0.0, 1.0}},   {"release", {&Instrument::release, 0.0, 10.0}},
      {"gain", {&Instrument::gain, 0.0, 4.0}},         {"pan", {&Instrument::pan, -1.0, 1.0}},
      {"cutoff", {&Instrument::cutoff, 0.0, 20000.0}}, {"resonance", {&Instrument::resonance, 0.0, 0.9}},
      {"sweep", {&Instrument::sweep, 0.0, 20000.0}},   {"detune", {&Instrument::detune, 0.0, 100.0}},
      {"vibrato", {&Instrument::vibrato, 0.0, 100.0}}, {"ring", {&Instrument::ring, 0.01, 20.0}},
      {"damping", {&Instrument::damping, 0.0, 0.95}},  {"drop", {&Instrument::drop, 1.0, 16.0}},
      {"send", {&Instrument::send, 0.0, 1.0}},         {"pitch", {&Instrument::pitch, 20.0, 8000.0}}};
  return kSettings;
}

// Reads the text line by line, with _block deciding what a line without a keyword means, and then
// lays out the song. An object is good for one Run: the state is not reset, and success moves
// _score out.
class Parser {
 public:
  ScoreResult Run(std::string_view text);

 private:
  // Returns false so that callers can write return Fail(...). Only the first error is kept, with
  // the number in _line at that moment.
  bool Fail(std::string message) {
    if (_error.empty()) _error = "line " + std::to_string(_line) + ": " + std::move(message);
    return false;
  }
  // key=value with a range; false (and the error) for anything else.
  bool KeyValue(std::string_view token, std::string_view& key, double& value);
  bool Header(const std::vector<std::string_view>& t);
  bool InstrumentLine(const std::vector<std::string_view>& t);
  bool PatternLine(const std::vector<std::string_view>& t);
  bool LaneLine(const std::vector<std::string_view>& t);
  bool SongEntry(const std::vector<std::string_view>& t);
  bool Arrange();
  std::optional<int> InstrumentIndex(std::string_view name) const;

  enum class Block { Top, Pattern, Song };
  Score _score;
  // The transparent comparator allows lookups by string_view without building a string.
  std::map<std::string, Pattern, std::less<>> _patterns;
  std::string _currentPattern;
  std::vector<SongLine> _song;
  bool _hasSong = false;
  Block _block = Block::Top;
  int _line = 0;
  std::string _error;
};

// Splits at the first '='. The key is a view into the token, and value is written only on success.
bool Parser::KeyValue(std::string_view token, std::string_view& key, double& value) {
  const std::size_t eq = token.find('=');
  if (eq == std::string_view::npos || eq == 0) return Fail("expected key=value, found \"" + std::string(token) + "\"");
  key = token.substr(0, eq);
  const auto number = Number(token.substr(eq + 1));
  if (!number) return Fail("\"" + std::string(key) + "\" needs a number");
  value = *number;
  return true;
}

// Notes store this index, so instruments may be appended but not reordered once lanes have been
// read.
std::optional<int> Parser::InstrumentIndex(std::string_view name) const {
  for (std::size_t i = 0; i < _score.instruments.size(); ++i) {
    if (_score.instruments[i].name == name) return static_cast<int>(i);
  }
  return std::nullopt;
}

bool Parser::Header(const std::vector<std::string_view>& t) {
  const std::string_view keyword = t[0];
  if (keyword == "title") {
    if (t.size() != 2) return Fail("title takes one word");
    _score.title = std::string(t[1]);
    return true;
  }
  if (keyword == "tempo" || keyword == "level") {
    // A wrong word count leaves value empty and so ends in the same error as a bad number.
    const auto value = t.size() == 2 ? Number(t[1]) : std::nullopt;
    if (keyword == "tempo") {
      if (!value || *value < 20.0 || *value > 300.0) return Fail("tempo takes beats per minute, 20 to 300");
      _score.tempo = *value;
    } else {
      if (!value || *value < -40.0 || *value > -0.1) return Fail("level takes the peak in dB, -40 to -0.1");
      _score.levelDb = *value;
    }
    return true;
  }
  // echo
  for (std::size_t i = 1; i < t.size(); ++i) {
    std::string_view key;
    double value = 0.0;
    if (!KeyValue(t[i], key, value)) return false;
    // A known key with a value out of range falls through to the same error as an unknown key.
    // Keys that are not given keep their current values.
    if (key == "beats" && value > 0.0 && value <= 16.0) {
      _score.echo.beats = value;
    } else if (key == "feedback" && value >= 0.0 && value <= 0.9) {
      _score.echo.feedback = value;
    } else if (key == "mix" && value >= 0.0 && value <= 2.0) {
      _score.echo.mix = value;
    } else {
      return Fail("echo takes beats (0 to 16), feedback (0 to 0.9) and mix (0 to 2), not \"" + std::string(t[i]) + "\"");
    }
  }
  return true;
}

bool Parser::InstrumentLine(const std::vector<std::string_view>& t) {
  if (t.size() < 3) return Fail("instrument takes a name and a waveform");
  // Lanes find their instrument by name, so a second one of the same name could not be reached.
  if (InstrumentIndex(t[1])) return Fail("instrument \"" + std::string(t[1]) + "\" is defined twice");
  const auto waveform = WaveformNamed(t[2]);
  if (!waveform) return Fail("unknown waveform \"" + std::string(t[2]) + "\" (sine, triangle, square, saw, noise, pluck, drum)");
  Instrument instrument;
  instrument.name = std::string(t[1]);
  instrument.waveform = *waveform;
  for (std::size_t i = 3; i < t.size(); ++i) {
    std::string_view key;
    double value = 0.0;
    if (!KeyValue(t[i], key, value)) return false;
    const auto it = InstrumentSettings().find(key);
    if (it == InstrumentSettings().end()) return Fail("unknown instrument setting \"" + std::string(key) + "\"");
    if (value < it->second.min || value > it->second.max) {
      std::ostringstream range;
      range << key << " must be between " << it->second.min << " and " << it->second.max;
      return Fail(range.str());
    }
    instrument.*(it->second.member) = value;
  }
  _score.instruments.push_back(std::move(instrument));
  return true;
}

bool Parser::PatternLine(const std::vector<std::string_view>& t) {
  if (t.size() < 2) return Fail("pattern takes a name");
  if (_patterns.count(t[1]) != 0) return Fail("pattern \"" + std::string(t[1]) + "\" is defined twice");
  Pattern pattern;
  for (std::size_t i = 2; i < t.size(); ++i) {
    std::string_view key;
    double value = 0.0;
    if (!KeyValue(t[i], key, value)) return false;
    // The value was parsed as a double, so the floor test refuses steps=7.5, which the cast would
    // cut to 7.
    if (key == "steps" && value >= 1.0 && value <= 256.0 && value == std::floor(value)) {
      pattern.steps = static_cast<int>(value);
    } else if (key == "step" && value > 0.0 && value <= 16.0) {
      pattern.step = value;
    } else {
      return Fail("pattern takes steps (1 to 256) and step (beats, up to 16), not \"" + std::string(t[i]) + "\"");
    }
  }
  _currentPattern = std::string(t[1]);
  // Stored before its lanes are known; LaneLine adds them through _currentPattern.
  _patterns.emplace(_currentPattern, pattern);
  return true;
}

// Reads one row: an instrument defined earlier, then one token per step. A pitch starts a note,
// "-" lengthens it and "." rests. With 4 steps of 0.25 beats, "A4 - . C4" gives A4 at beat 0 for
// 0.5 beats and C4 at 0.75 for 0.25.
bool Parser::LaneLine(const std::vector<std::string_view>& t) {
  const auto instrument = InstrumentIndex(t[0]);
  if (!instrument) return Fail("\"" + std::string(t[0]) + "\" is neither a keyword nor an instrument");
  // The lookup cannot miss: Run gets to lane lines only after PatternLine has stored this name.
  Pattern& pattern = _patterns.find(_currentPattern)->second;
  Lane lane;
  lane.instrument = *instrument;
  const Instrument& voice = _score.instruments[static_cast<std::size_t>(*instrument)];
  std::size_t chordStart = 0;  // first note of the chord that "-" extends
  bool sounding = false;
  int step = 0;
  for (std::size_t i = 1; i < t.size(); ++i) {
    const std::string_view token = t[i];
    if (token == "|") continue;  // a bar line for the reader
    if (step >= pattern.steps) return Fail("lane has more than the pattern's " + std::to_string(pattern.steps) + " steps");
    if (token == "-") {
      if (!sounding) return Fail("\"-\" holds a note, but none sounds at step " + std::to_string(step + 1));
      for (std::size_t n = chordStart; n < lane.notes.size(); ++n) lane.notes[n].lengthBeats += pattern.step;
    } else if (token == ".") {
      // chordStart still points at the ended chord, so this flag is what stops a later "-" from
      // lengthening it across the rest.
      sounding = false;
    } else {
      std::string_view pitches = token;
      double velocity = 1.0;
      if (const std::size_t at = token.find('@'); at != std::string_view::npos) {
        const auto v = Number(token.substr(at + 1));
        if (!v || *v < 0.0 || *v > 1.0) return Fail("velocity must be between 0 and 1 in \"" + std::string(token) + "\"");
        velocity = *v;
        pitches = token.substr(0, at);
      }
      chordStart = lane.notes.size();
      while (!pitches.empty()) {
        const std::size_t plus = pitches.find('+');
        const std::string_view name = pitches.substr(0, plus);
        // "x" plays the instrument's own pitch setting instead of a named note.
        const auto frequency = name == "x" ? std::optional<double>(voice.pitch) : NoteFrequency(name);
        if (!frequency) return Fail("\"" + std::string(name) + "\" is not a note (A4, C#3, Bb2, x)");
        // The start is computed from the step number, not summed up, so rounding errors do not
        // build up along the lane.
        lane.notes.push_back(NoteEvent{*instrument, step * pattern.step, pattern.step, *frequency, velocity});
        pitches = plus == std::string_view::npos ? std::string_view{} : pitches.substr(plus + 1);
      }
      sounding = true;
    }
    ++step;
  }
  // Bar lines are not counted. A short lane is an error and is not filled up with rests.
  if (step != pattern.steps) {
    return Fail("lane has " + std::to_string(step) + " steps, the pattern " + std::to_string(pattern.steps));
  }
  pattern.lanes.push_back(std::move(lane));
  return true;
}

// Names joined by '+' are layers that start together; whether they exist is checked in Arrange.
bool Parser::SongEntry(const std::vector<std::string_view>& t) {
  SongLine entry;
  entry.line = _line;
  std::string_view layers = t[0];
  while (!layers.empty()) {
    const std::size_t plus = layers.find('+');
    entry.patterns.emplace_back(layers.substr(0, plus));
    layers = plus == std::string_view::npos ? std::string_view{} : layers.substr(plus + 1);
  }
  if (t.size() > 2) return Fail("a song line is pattern[+pattern...] [xN]");
  if (t.size() == 2) {
    // "x4" gives 4; "4", a bare "x" and "x2.5" all end in the error below.
    const auto repeats = t[1].size() > 1 && t[1][0] == 'x' ? Integer(t[1].substr(1)) : std::nullopt;
    if (!repeats || *repeats < 1 || *repeats > 64) return Fail("repeat as x1 to x64, not \"" + std::string(t[1]) + "\"");
    entry.repeats = *repeats;
  }
  _song.push_back(std::move(entry));
  return true;
}

// Copies the patterns' notes to their place in the song. If "a+b x2" starts at beat 8 and both
// patterns last 4 beats, they are laid at 8 and again at 12, and the next line starts at 16.
bool Parser::Arrange() {
  double beat = 0.0;
  for (const SongLine& entry : _song) {
    _line = entry.line;
    double length = -1.0;
    for (const std::string& name : entry.patterns) {
      const auto it = _patterns.find(name);
      if (it == _patterns.end()) return Fail("no pattern named \"" + name + "\"");
      // A length of -1 means no layer has been seen yet. The tolerance absorbs rounded step sizes:
      // 12 steps of 0.3333333333 come to 3.9999999996 beats and still match a pattern of 4.
      if (length >= 0.0 && std::abs(it->second.Beats() - length) > 1e-9) {
        return Fail("layered patterns must be equally long (\"" + name + "\" is not)");
      }
      length = it->second.Beats();
    }
    for (int r = 0; r < entry.repeats; ++r) {
      for (const std::string& name : entry.patterns) {
        for (const Lane& lane : _patterns.find(name)->second.lanes) {
          // Taken by value, because the pattern's own notes must stay relative for the next
          // repeat.
          for (NoteEvent note : lane.notes) {
            note.startBeat += beat;
            _score.notes.push_back(note);
          }
        }
      }
      if (_score.notes.size() > kMaxNotes) return Fail("the song has more than 100000 notes");
      beat += length;
      // Seconds depend on the tempo, which may be set after the song lines, so this can only be
      // checked once the whole text is read.
      if (beat * _score.SecondsPerBeat() > kMaxLoopSeconds) return Fail("the song is longer than 600 s");
    }
  }
  _score.loopBeats = beat;
  return true;
}

ScoreResult Parser::Run(std::string_view text) {
  std::size_t pos = 0;
  // With <= a text ending in a newline yields one more, empty line, which is skipped; a last line
  // without a newline is read like the others.
  while (pos <= text.size()) {
    const std::size_t end = std::min(text.find('\n', pos), text.size());
    ++_line;
    const auto t = Tokens(text.substr(pos, end - pos));
    pos = end + 1;
    if (t.empty()) continue;
    const std::string_view keyword = t[0];
    bool ok = true;
    if (keyword == "title" || keyword == "tempo" || keyword == "level" || keyword == "echo") {
      // A header line closes an open pattern or song: a lane after it is an unknown keyword until
      // the next "pattern" line.
      _block = Block::Top;
      ok = Header(t);
    } else if (keyword == "instrument") {
      _block = Block::Top;
      ok = InstrumentLine(t);
    } else if (keyword == "pattern") {
      _block = Block::Pattern;
      ok = PatternLine(t);
    } else if (keyword == "song") {
      if (_hasSong) ok = Fail("a score has one song");
      // If both checks fail, the message of the first stays.
      if (t.size() != 1) ok = Fail("song stands alone on its line; its patterns follow");
      _hasSong = true;
      _block = Block::Song;
    } else if (_block == Block::Pattern) {
      ok = LaneLine(t);
    } else if (_block == Block::Song) {
      ok = SongEntry(t);
    } else {
      ok = Fail("unknown keyword \"" + std::string(keyword) + "\"");
    }
    if (!ok) return ScoreResult{std::nullopt, _error};
  }
  if (!_hasSong || _song.empty()) {
    return ScoreResult{std::nullopt, "the score has no song (a \"song\" line followed by its patterns)"};
  }
  if (!Arrange()) return ScoreResult{std::nullopt, _error};
  return ScoreResult{std::move(_score), {}};
}

}  // namespace

// Rounds from the absolute beat, so errors do not add up. At 130 BPM and 44100 Hz beat 1 is frame
// 20354 and beat 4 is 81415, not 4 * 20354 = 81416.
std::int64_t Score::FrameAt(double beat) const noexcept {
  return static_cast<std::int64_t>(std::llround(beat * SecondsPerBeat() * sampleRate));
}

ScoreResult ParseScore(std::string_view text) { return Parser{}.Run(text); }

// Binary mode may leave a '\r' at line ends, which Tokens treats as a space. Parse errors get the
// file name in front of their line number.
ScoreResult LoadScore(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return ScoreResult{std::nullopt, file.string() + ": cannot be read"};
  std::ostringstream text;
  text << in.rdbuf();
  ScoreResult result = ParseScore(text.str());
  if (!result) result.error = file.string() + ": " + result.error;
  return result;
}

// Equal temperament around A4, MIDI note 69, at 440 Hz. C#3 is (3 + 1) * 12 + 1 = 49, which is 20
// semitones lower: 440 * 2^(-20/12), about 138.59 Hz.
std::optional<double> NoteFrequency(std::string_view name) noexcept {
  if (name.size() < 2 || name.size() > 4) return std::nullopt;
  static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  const char letter = name[0];
  if (letter < 'A' || letter > 'G') return std::nullopt;
  int semitone = kSemitones[letter - 'A'];
  std::size_t i = 1;
  if (name[i] == '#') {
    ++semitone;
    ++i;
  } else if (name[i] == 'b') {
    --semitone;
    ++i;
  }
  // For "C#" the rest is empty, which Integer refuses, so a note without an octave fails.
  const auto octave = Integer(name.substr(i));
  if (!octave || *octave < 0 || *octave > 8) return std::nullopt;
  // The octave belongs to the letter, so semitone may be -1 or 12: Cb4 gives 60 - 1 = 59, the same
  // note as B3.
  const int midi = (*octave + 1) * 12 + semitone;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

}  // namespace Brindlecove::MusicTool
