// SPDX-License-Identifier: MIT
// Writes the game's music loops as 16-bit mono WAV files:
//   music_synth <output folder>
// Each track is a list of notes played by a few small instruments. The notes
// are rendered around a circle (whatever rings past the loop's end is added
// at its start), so every file loops without a seam.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Composes four music loops in code and writes each as a WAV file. A track function fills a list
// of notes timed in beats; Render turns beats into samples, adds up what Sample gives for each
// note in a circular buffer and evens out the loudness, and WriteWav stores the result as 16-bit
// values. The sample rate is shared by the mixing and the file header, so pitch and tempo stay
// right if it changes.
constexpr int SampleRate = 32000;
constexpr double Pi = 3.14159265358979323846;

// A new voice needs a case in both Sample and Tail; without them it is silent and gets the
// one-second default tail.
enum class Voice { Pad, Pluck, Bass, Pulse, Bell };

struct Note {
    // Start and length are in beats from the loop's start, so changing a track's tempo moves its
    // notes along with it.
    double beat;
    double beats;
    int midi;
    Voice voice;
    // Counts relative to the track's other notes, since Render rescales the whole mix to a fixed
    // peak.
    double gain;
};

struct Track {
    std::string name;
    double bpm;
    // Sets the loop's length; notes that ring past it wrap to the start.
    int beats;
    std::vector<Note> notes;
};

// Equal temperament around note 69 at 440 Hz: 12 steps down, note 57 gives 220 Hz.
double Frequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// One voice's sample at `t` seconds after its start, for a note held `hold` seconds.
double Sample(Voice voice, double f, double t, double hold)
{
    switch (voice) {
    case Voice::Pad: {
        const double attack = std::min(1.0, t / 0.8);
        // Equals 1 at the moment of release, so the level doesn't jump, then falls to about 37%
        // after 0.6 s.
        const double release = t > hold ? std::exp(-(t - hold) / 0.6) : 1.0;
        const double wobble = 1.0 + 0.003 * std::sin(2 * Pi * 0.3 * t);
        // The weights add up to 1, which keeps the voice within -1 to 1. The factor 2.001 is
        // slightly sharp of the octave, so that partial drifts slowly against the fundamental.
        return attack * release *
               (std::sin(2 * Pi * f * wobble * t) * 0.6 + std::sin(2 * Pi * f * 2.001 * t) * 0.2 +
                std::sin(2 * Pi * f * 0.5 * t) * 0.2);
    }
    case Voice::Pluck: {
        // Decays from the start and ignores `hold`; a longer note just gets computed for longer.
        const double env = std::exp(-t / 0.35);
        return env * (std::sin(2 * Pi * f * t) + 0.4 * std::sin(2 * Pi * f * 2 * t) * std::exp(-t / 0.1));
    }
    case Voice::Bass: {
        const double env = std::min(1.0, t / 0.02) * (t > hold ? std::exp(-(t - hold) / 0.08) : 1.0);
        const double phase = std::fmod(f * t, 1.0);
        // A triangle wave: phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1. It starts at its peak,
        // so the 20 ms ramp in `env` is what prevents a click.
        return env * (4.0 * std::abs(phase - 0.5) - 1.0);
    }
    case Voice::Pulse: {
        // The pitch starts at three times `f` and drops within some tens of milliseconds, which
        // makes a drum-like thump: note 33 falls from 165 Hz towards 55 Hz.
        const double sweep = f * (1.0 + 2.0 * std::exp(-t / 0.03));
        return std::exp(-t / 0.18) * std::sin(2 * Pi * sweep * t);
    }
    case Voice::Bell: {
        const double env = std::exp(-t / 1.2);
        // The factors 2.76 and 5.4 are not whole multiples, which gives the metallic ring; the
        // highest partial dies first.
        return env * (std::sin(2 * Pi * f * t) * 0.6 + std::sin(2 * Pi * f * 2.76 * t) * 0.3 +
                      std::sin(2 * Pi * f * 5.4 * t) * 0.1 * std::exp(-t / 0.2));
    }
    }
    return 0.0;
}

// Seconds a voice keeps sounding after its note ends.
double Tail(Voice voice)
{
    switch (voice) {
    // Tails last at least five of the voice's decay times (3.0 / 0.6 = 5 here), so a note is cut
    // below 1% of its level. Lengthen the tail when slowing a decay in Sample.
    case Voice::Pad: return 3.0;
    case Voice::Pluck: return 2.0;
    case Voice::Bass: return 0.5;
    case Voice::Pulse: return 1.0;
    case Voice::Bell: return 6.0;
    }
    return 1.0;
}

// Needs a positive tempo and beat count, because the loop length is used as a modulus.
std::vector<float> Render(const Track& track)
{
    const double beatSeconds = 60.0 / track.bpm;
    // MainMenu has 32 beats of 0.75 s, so 24 s or 768000 samples.
    const auto length = static_cast<std::size_t>(std::llround(track.beats * beatSeconds * SampleRate));
    std::vector<double> mix(length, 0.0);
    for (const Note& note : track.notes) {
        const double f = Frequency(note.midi);
        const double hold = note.beats * beatSeconds;
        const auto start = static_cast<std::size_t>(std::llround(note.beat * beatSeconds * SampleRate));
        const auto span = static_cast<std::size_t>((hold + Tail(note.voice)) * SampleRate);
        // Wrapping the index makes the loop seamless. TheCell's bell at beat 28 sounds for 7 s in
        // a 32 s loop, so its last 3 s are added to the opening.
        for (std::size_t i = 0; i < span; ++i)
            mix[(start + i) % length] += note.gain * Sample(note.voice, f, static_cast<double>(i) / SampleRate, hold);
    }
    // The tiny floor keeps a silent track from dividing by zero.
    double peak = 1e-9;
    for (double s : mix)
        peak = std::max(peak, std::abs(s));
    // Headroom: the loudest moment at about -3 dB.
    const double scale = 0.7 / peak;
    std::vector<float> out(length);
    for (std::size_t i = 0; i < length; ++i)
        out[i] = static_cast<float>(mix[i] * scale);
    return out;
}

bool WriteWav(const std::filesystem::path& path, const std::vector<float>& samples)
{
    // Binary mode stops platforms that translate line endings from altering sample bytes.
    std::ofstream file(path, std::ios::binary);
    // Writes the host's byte order, which matches WAV on a little-endian machine.
    auto u32 = [&](std::uint32_t v) { file.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { file.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(samples.size() * 2);
    file.write("RIFF", 4);
    // Counts what follows this field: 4 bytes for WAVE, 24 for the format chunk, 8 for the data
    // header, then the samples.
    u32(36 + bytes);
    file.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM, followed by one channel. The byte rate, block size and bit depth
    // below depend on one another and must change together.
    u16(1);
    u16(1);
    u32(SampleRate);
    u32(SampleRate * 2);
    u16(2);
    u16(16);
    file.write("data", 4);
    u32(bytes);
    for (float s : samples) {
        // Clamping comes before the conversion so that the value fits 16 bits; a peak of 0.7
        // becomes 22937.
        const auto v = static_cast<std::int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f));
        file.write(reinterpret_cast<const char*>(&v), 2);
    }
    return static_cast<bool>(file);
}

// A chord of pad notes held for `beats`.
void Chord(Track& t, double beat, double beats, std::initializer_list<int> midi, double gain)
{
    for (int m : midi)
        t.notes.push_back({beat, beats, m, Voice::Pad, gain});
}

Track TheCell()
{
    // A cold, slow A minor: a drone, a dripping pluck, a distant bell.
    Track t{"TheCell", 60, 32, {}};
    // Held 15.5 beats of 16, so the release overlaps the next chord's slow attack.
    Chord(t, 0, 15.5, {45, 52, 57}, 0.25);
    Chord(t, 16, 15.5, {41, 48, 57}, 0.25);
    const int drips[] = {69, 72, 76, 74, 69, 67, 69, 64};
    for (int i = 0; i < 8; ++i)
        t.notes.push_back({i * 4.0 + 1.5, 0.5, drips[i], Voice::Pluck, 0.18});
    t.notes.push_back({12, 1, 81, Voice::Bell, 0.08});
    t.notes.push_back({28, 1, 79, Voice::Bell, 0.08});
    return t;
}

Track MainRoom()
{
    // Busier: a walking bass, an arpeggio, chords changing every bar.
    Track t{"MainRoom", 96, 32, {}};
    const int roots[] = {45, 41, 48, 43, 45, 41, 40, 40};
    // Semitones from root to third, 3 for minor and 4 for major, paired by index with `roots`.
    const int thirds[] = {3, 4, 4, 4, 3, 4, 4, 3};
    for (int bar = 0; bar < 8; ++bar) {
        const int r = roots[bar];
        Chord(t, bar * 4.0, 3.8, {r + 12, r + 12 + thirds[bar], r + 19}, 0.12);
        // The third beat jumps up a fifth: bar 0 plays 45, 45, 52, 45.
        for (int b = 0; b < 4; ++b)
            t.notes.push_back({bar * 4.0 + b, 0.8, r + (b == 2 ? 7 : 0), Voice::Bass, 0.3});
        const int arp[] = {0, 7, 12, thirds[bar] + 12, 19, 12, 7, thirds[bar] + 12};
        for (int s = 0; s < 8; ++s)
            t.notes.push_back({bar * 4.0 + s * 0.5, 0.25, r + 24 + arp[s], Voice::Pluck, 0.1});
    }
    return t;
}

Track BehindClosedDoor()
{
    // Tension: a low heartbeat, a half-step rub in the pad, a rising bell.
    Track t{"BehindClosedDoor", 72, 32, {}};
    // Notes 38 and 51 lie an octave and a semitone apart, which makes the rub; the second chord
    // shifts all three notes down a semitone.
    Chord(t, 0, 15.8, {38, 45, 51}, 0.22);
    Chord(t, 16, 15.8, {37, 44, 50}, 0.22);
    for (int b = 0; b < 32; ++b) {
        t.notes.push_back({static_cast<double>(b), 0.2, 33, Voice::Pulse, 0.5});
        // The weaker second thump comes 0.35 beats later, about 0.29 s at this tempo.
        t.notes.push_back({b + 0.35, 0.2, 33, Voice::Pulse, 0.3});
    }
    const int rise[] = {62, 63, 65, 66};
    for (int i = 0; i < 4; ++i)
        t.notes.push_back({i * 8.0 + 6.0, 1, rise[i] + 12, Voice::Bell, 0.07});
    return t;
}

Track MainMenu()
{
    // The harbour at night: warm, unhurried, a melody over soft chords.
    Track t{"MainMenu", 80, 32, {}};
    const int chords[][3] = {{48, 52, 55}, {45, 48, 52}, {41, 45, 48}, {43, 47, 50}};
    // Four chords cover eight bars by repeating through `c % 4`, raised an octave; the bass below
    // plays each root two octaves under the pad.
    for (int c = 0; c < 8; ++c)
        Chord(t, c * 4.0, 3.9, {chords[c % 4][0] + 12, chords[c % 4][1] + 12, chords[c % 4][2] + 12}, 0.12);
    const int melody[] = {72, 74, 76, 79, 76, 74, 72, 69, 71, 72, 74, 71, 72, 67, 69, 72};
    for (int i = 0; i < 16; ++i)
        t.notes.push_back({i * 2.0, 1.6, melody[i], Voice::Pluck, 0.16});
    for (int c = 0; c < 8; ++c)
        t.notes.push_back({c * 4.0, 3.5, chords[c % 4][0] - 12, Voice::Bass, 0.18});
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: music_synth <output folder>\n";
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    for (const Track& track : {TheCell(), MainRoom(), BehindClosedDoor(), MainMenu()}) {
        // Stops at the first failure; files already written stay in the folder.
        if (!WriteWav(folder / (track.name + ".wav"), Render(track))) {
            std::cerr << "music_synth: cannot write " << track.name << "\n";
            return 1;
        }
    }
    std::cout << "music_synth: 4 tracks\n";
    return 0;
}
