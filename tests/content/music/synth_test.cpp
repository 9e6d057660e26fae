// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/music/tool/renderer.hpp"
#include "content/music/tool/score.hpp"
#include "content/music/tool/voice.hpp"
#include "tests/content/music/seam.hpp"

namespace Brindlecove::MusicTool {
namespace {

// Follows the music tool from score text to WAV bytes: ParseScore turns text into notes,
// RenderVoice sounds one note, RenderLoop mixes the whole score and EncodeWav packs the result.
// Pitch is measured from the rendered samples by autocorrelation, and the loop's join by
// MeasureSeam. Parse records a failure when the text is refused but still returns an empty Score,
// so the calling test runs on.
Score Parse(const std::string& text) {
  ScoreResult result = ParseScore(text);
  EXPECT_TRUE(result) << result.error;
  return result ? *result.score : Score{};
}

TEST(MusicScore, PatternsHoldNotesAndTheSongRepeatsAndLayersThem) {
  // In a row "-" holds the note before it, "." is a rest and "|" takes no step. The lead row
  // therefore fills its four steps with C#4, a hold, a rest and the chord.
  const Score score = Parse(R"(
title Test   # a comment after a word
tempo 120
instrument lead square gain=0.4 pan=-0.5
instrument low sine
pattern a steps=4 step=0.5
lead C#4 - | . Eb4+G4@0.5
pattern b steps=4 step=0.5
low  A2 - - -
song
a+b x3
)");
  ASSERT_EQ(score.instruments.size(), 2u);
  EXPECT_EQ(score.instruments[0].waveform, Waveform::Square);
  EXPECT_DOUBLE_EQ(score.instruments[0].pan, -0.5);
  // Per repeat: C#4 held two steps, a two-note chord, the low A held four.
  ASSERT_EQ(score.notes.size(), 3u * 4u);
  const double patternBeats = 4 * 0.5;
  EXPECT_DOUBLE_EQ(score.loopBeats, 3 * patternBeats);
  // Six beats at 120 a minute last 3 s, which is 132300 frames.
  EXPECT_EQ(score.LoopFrames(), std::llround(score.loopBeats * 60.0 / 120.0 * 44100));
  const NoteEvent& held = score.notes[0];
  EXPECT_DOUBLE_EQ(held.lengthBeats, 2 * 0.5);
  EXPECT_NEAR(held.frequency, *NoteFrequency("C#4"), 1e-9);
  // Each note of a chord is an event of its own: C#4 is 0, Eb4 is 1 and G4 is 2. The chord sits on
  // the fourth step, so it starts at 3 * 0.5 = 1.5 beats.
  const NoteEvent& chordTop = score.notes[2];
  EXPECT_DOUBLE_EQ(chordTop.startBeat, 3 * 0.5);
  EXPECT_DOUBLE_EQ(chordTop.velocity, 0.5);
  EXPECT_NEAR(chordTop.frequency, *NoteFrequency("G4"), 1e-9);
  // Notes are not sorted by start. The last one is the low A of the third repeat, at beat 4,
  // although that repeat's chord starts later, at 5.5.
  EXPECT_DOUBLE_EQ(score.notes.back().startBeat, 2 * patternBeats);
}

TEST(MusicScore, NoteNamesFollowEqualTemperamentFromA4) {
  struct Case {
    const char* name;
    int semitonesFromA4;
  };
  // Octave numbers change at C, not at A, which is why C4 lies 9 semitones below A4 and not 3
  // above it. C#4 and Db4 are two spellings of one pitch.
  for (const Case c : {Case{"A4", 0}, Case{"A5", 12}, Case{"C4", -9}, Case{"C#4", -8}, Case{"Db4", -8},
                       Case{"Bb1", -35}, Case{"B0", -46}, Case{"E8", 43}}) {
    const auto frequency = NoteFrequency(c.name);
    ASSERT_TRUE(frequency) << c.name;
    EXPECT_NEAR(*frequency, 440.0 * std::pow(2.0, c.semitonesFromA4 / 12.0), 1e-9) << c.name;
  }
  // Refused here are a missing or unknown letter, a missing octave, a lower-case letter, octaves
  // outside the range, a double sharp and trailing text.
  for (const char* bad : {"", "H4", "A", "a4", "A9", "A-1", "C##4", "A4x"}) EXPECT_FALSE(NoteFrequency(bad)) << bad;
}

TEST(MusicScore, MistakesAreReportedWithTheirLine) {
  const std::string head = "instrument lead sine\npattern a steps=4 step=1\n";  // lines 1 and 2
  struct Case {
    std::string text;
    int line;  // 0: about the whole score
    const char* says;
  };
  const Case cases[] = {
      {"tempo 500\n", 1, "tempo"},
      {"volume 3\n", 1, "unknown keyword"},
      {"instrument x organ\n", 1, "unknown waveform"},
      {"instrument x sine gain=9\n", 1, "gain must be between"},
      {"instrument x sine shimmer=1\n", 1, "unknown instrument setting"},
      {"instrument x sine gain=loud\n", 1, "needs a number"},
      {head + "lead C4 - .\n", 3, "3 steps"},
      {head + "lead C4 . . . C4\n", 3, "more than"},
      {head + "lead . - . .\n", 3, "holds a note"},
      {head + "lead H4 . . .\n", 3, "not a note"},
      {head + "lead C4@2 . . .\n", 3, "velocity"},
      {head + "drums x . . .\n", 3, "neither a keyword nor an instrument"},
      {head + "lead C4 . . .\nsong\nb\n", 5, "no pattern named"},
      {head + "lead C4 . . .\npattern b steps=2\nsong\na+b\n", 6, "equally long"},
      {head + "lead C4 . . .\nsong\na x0\n", 5, "repeat"},
      {head + "lead C4 . . .\n", 0, "no song"},  // the whole score
  };
  for (const Case& c : cases) {
    const ScoreResult result = ParseScore(c.text);
    ASSERT_FALSE(result) << c.text;
    const std::string where = c.line > 0 ? "line " + std::to_string(c.line) + ":" : "the score";
    EXPECT_EQ(result.error.rfind(where, 0), 0u) << result.error;
    EXPECT_NE(result.error.find(c.says), std::string::npos) << result.error;
  }
}

// The frequency of the strongest period between half and twice the
// expected one (normalised autocorrelation, refined between lags).
double MeasuredPitch(const std::vector<float>& s, std::size_t from, std::size_t count, double expected, int rate) {
  const auto lagFor = [&](double f) { return static_cast<std::size_t>(rate / f); };
  // Below the lowest possible correlation of -1, so the first lag scored becomes the best so far.
  double best = -2.0;
  std::size_t bestLag = 0;
  std::vector<double> scores;
  // For A4 at 44100 the lags run from 50 to 200, around a true period of about 100.2. The caller
  // must supply at least from + count + maxLag samples, since s[n + lag] is not bounds-checked.
  const std::size_t minLag = lagFor(expected * 2.0), maxLag = lagFor(expected / 2.0);
  for (std::size_t lag = minLag; lag <= maxLag; ++lag) {
    double xy = 0, xx = 0, yy = 0;
    for (std::size_t n = from; n < from + count; ++n) {
      xy += s[n] * s[n + lag];
      xx += s[n] * s[n];
      yy += s[n + lag] * s[n + lag];
    }
    // Dividing by both energies keeps a decaying note from favouring short lags merely because
    // they are louder. The tiny constant avoids 0 / 0 on silence.
    const double r = xy / std::sqrt(xx * yy + 1e-30);
    scores.push_back(r);
    // The range reaches about two periods, where a steady wave matches itself again. The strict
    // comparison keeps the shorter lag on an exact tie.
    if (r > best) {
      best = r;
      bestLag = lag;
    }
  }
  // Parabola through the peak and its neighbours.
  const std::size_t i = bestLag - minLag;
  double lag = static_cast<double>(bestLag);
  // Whole lags are too coarse for high notes: the period of E5 is about 66.9 frames, so one lag is
  // 1.5% of the pitch against a tolerance of 0.5%. A best lag at either end of the range lacks a
  // neighbour and stays whole.
  if (i > 0 && i + 1 < scores.size()) {
    const double a = scores[i - 1], b = scores[i], c = scores[i + 1];
    const double denominator = a - 2 * b + c;
    // The shift leans towards the higher neighbour: with a = 0.8, b = 1 and c = 0.9 it is 0.5 *
    // -0.1 / -0.3, about +0.17 of a lag.
    if (denominator != 0) lag += 0.5 * (a - c) / denominator;
  }
  return rate / lag;
}

struct PitchCase {
  Waveform waveform;
  const char* note;
  double damping;
};

class VoicePitch : public ::testing::TestWithParam<PitchCase> {};

TEST_P(VoicePitch, SoundsTheNoteItIsGiven) {
  const PitchCase c = GetParam();
  Instrument instrument;
  instrument.waveform = c.waveform;
  instrument.damping = c.damping;
  instrument.ring = 4.0;
  instrument.decay = 0.0;
  instrument.sustain = 1.0;
  const int rate = 44100;
  const double frequency = *NoteFrequency(c.note);
  const std::vector<float> voice = RenderVoice(instrument, frequency, 1.0, rate, rate, 7);
  // Half a second covers what MeasuredPitch reads. The lowest note, D2, needs the most: 4410 +
  // 8820 + 1201 = 14431 samples.
  ASSERT_GT(voice.size(), static_cast<std::size_t>(rate / 2));
  // A fifth of a second from 0.1 s, past the attack and the pluck's burst.
  const double measured = MeasuredPitch(voice, rate / 10, rate / 5, frequency, rate);
  // 0.5% is under a tenth of a semitone, which is about 5.9%.
  EXPECT_NEAR(measured, frequency, frequency * 0.005) << c.note;
}

INSTANTIATE_TEST_SUITE_P(Voices, VoicePitch,
                         ::testing::Values(PitchCase{Waveform::Sine, "A4", 0}, PitchCase{Waveform::Triangle, "E2", 0},
                                           PitchCase{Waveform::Square, "C5", 0}, PitchCase{Waveform::Saw, "G3", 0},
                                           PitchCase{Waveform::Pluck, "D2", 0.3}, PitchCase{Waveform::Pluck, "A3", 0.75},
                                           PitchCase{Waveform::Pluck, "E5", 0.1}));

// A note held into the loop's end with a release that runs on past it, and
// an echo: both must carry over to the start.
constexpr const char* kHeldAcrossTheEnd = R"(
tempo 120
level -6
echo beats=0.75 feedback=0.5 mix=0.8
instrument tone sine attack=0.05 release=0.5 send=0.6
pattern a steps=4 step=1
tone . . C3 -
song
a
)";

TEST(MusicLoop, TheEndJoinsTheStartOnlyWhenTheTailsWrap) {
  const Score score = Parse(kHeldAcrossTheEnd);
  // Four beats at 120 last 2 s, and C3 sounds from beat 2 to beat 4, so its whole release falls
  // beyond the join.
  const std::vector<float> seamless = RenderLoop(score, LoopJoin::Seamless);
  const std::vector<float> cut = RenderLoop(score, LoopJoin::Cut);
  ASSERT_EQ(seamless.size(), static_cast<std::size_t>(score.LoopFrames()) * 2);
  for (int channel = 0; channel < 2; ++channel) {
    // The sample type is spelled out because a template argument for span cannot be deduced from a
    // vector.
    const auto good = MusicTest::MeasureSeam<float>(seamless, 2, channel);
    EXPECT_LE(good.join, good.typical) << "channel " << channel;
    const auto bad = MusicTest::MeasureSeam<float>(cut, 2, channel);
    // The cut render is the control: it proves that this score does click without wrapping, and
    // that the measure notices.
    EXPECT_GT(bad.join, 10 * bad.typical) << "channel " << channel;
  }
}

TEST(MusicLoop, TheMixPeaksAtTheScoresLevel) {
  Score score = Parse(kHeldAcrossTheEnd);
  for (const double level : {-1.0, -6.0, -20.0}) {
    // The level set here replaces the -6 of the text. As amplitudes, -6 dB is about 0.501 and -20
    // dB is 0.1.
    score.levelDb = level;
    EXPECT_NEAR(Peak(RenderLoop(score)), std::pow(10.0, level / 20.0), 1e-5) << level;
  }
}

TEST(MusicLoop, TheSameScoreGivesTheSameBytes) {
  // Noise and the plucked string are the seeded voices.
  const std::string text = R"(
tempo 100
echo beats=0.5 feedback=0.4
instrument hiss noise gain=0.2 cutoff=2000 send=0.3
instrument string pluck damping=0.4
instrument hit drum pitch=60
pattern a steps=4 step=1
hiss   x . x@0.5 .
string E3 . G3+B3 -
hit    x . . x
song
a x2
)";
  const Score score = Parse(text);
  const auto first = EncodeWav(RenderLoop(score), 2, score.sampleRate);
  // Parsed anew, so the parser has to be repeatable as well as the renderer.
  const auto second = EncodeWav(RenderLoop(Parse(text)), 2, score.sampleRate);
  // A 44-byte header, then 4 bytes a frame for two 16-bit channels. Eight beats at 100 last 4.8 s,
  // so 211680 frames make 846764 bytes.
  ASSERT_EQ(first.size(), 44u + static_cast<std::size_t>(score.LoopFrames()) * 4u);
  EXPECT_TRUE(first == second);
}

}  // namespace
}  // namespace Brindlecove::MusicTool
