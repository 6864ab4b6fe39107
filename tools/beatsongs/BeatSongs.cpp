/*
 * Builds test songs whose beat times are known exactly, and writes them as sound files. A recipe
 * first becomes a grid of quarter notes, which is stored as the truth; the groove is then played
 * around that grid with small random shifts in time and loudness. Notes are collected in whatever
 * order the style code emits them and sorted by time at the end. Writing renders the finished
 * events through a SoundFont, scales the result to a fixed peak and picks the format from the file
 * name.
 */
#include "BeatSongs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "SoundFiles.h"

namespace beatsongs {
namespace {

// MIDI status values with the channel bits left at zero, since each event carries its channel
// separately. Channel 9, counted from zero, is General MIDI's percussion channel.
constexpr uint8_t kOn = 0x90, kOff = 0x80, kProgram = 0xC0;
constexpr uint8_t kBass = 0, kChords = 1, kDrums = 9;
// General MIDI percussion keys: on the drum channel the key selects the instrument, not a pitch.
enum Drum : uint8_t { kick = 36, rim = 37, snare = 38, clap = 39, closedHat = 42, openHat = 46, crash = 49, ride = 51 };

// I-V-vi-IV: each bar's root (bass octave) and its triad above.
constexpr int kRoots[4] = {36, 43, 45, 41};
// Semitones from root to third: 4 is major, 3 is minor, so only the third bar's chord is minor.
constexpr int kThirds[4] = {4, 4, 3, 4};

// All random draws come from the one generator, so adding, removing or reordering notes changes
// the timing and velocity of those that follow, even with the same seed.
struct Groove {
    std::vector<songs::SongEvent> events;
    std::mt19937 random;
    double humanSeconds;

    // The shift is cut at three standard deviations, so 3 ms of spread moves an onset by 9 ms at
    // most. A time before the song's start becomes 0.
    double human(double t) {
        std::normal_distribution<double> off(0.0, humanSeconds);
        return std::max(0.0, t + std::clamp(off(random), -3 * humanSeconds, 3 * humanSeconds));
    }
    // The lower bound is 1 because a note-on with velocity 0 means note-off in MIDI. A hit at 118
    // lands between 110 and 126.
    int velocity(int v) {
        std::uniform_int_distribution<int> d(-8, 8);
        return std::clamp(v + d(random), 1, 127);
    }
    // The end is counted from the shifted onset, so humanising moves a note without changing its
    // length.
    void note(uint8_t channel, int key, double at, double length, int vel, bool humanise = true) {
        double t = humanise ? human(at) : at;
        events.push_back({t, kOn, channel, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity(vel))});
        events.push_back({t + length, kOff, channel, static_cast<uint8_t>(key), 0});
    }
    void hit(Drum d, double at, int vel) { note(kDrums, d, at, 0.08, vel); }
    // Each of the three notes draws its own shift, which spreads the chord slightly. Bar 2 with
    // the default octave gives 45 + 12 = 57, hence keys 57, 60 and 64.
    void chord(int bar, double at, double length, int vel, int octaveUp = 12) {
        int root = kRoots[bar % 4] + octaveUp;
        for (int interval : {0, kThirds[bar % 4], 7}) note(kChords, root + interval, at, length, vel);
    }
};

}  // namespace

const char* styleName(Style s) {
    switch (s) {
        case Style::fourOnTheFloor: return "four-on-the-floor";
        case Style::rock: return "rock";
        case Style::shuffle: return "shuffle";
        case Style::ballad: return "ballad";
        case Style::drumAndBass: return "drum and bass";
    }
    return "?";
}

// Fields not set here keep the recipe's defaults, such as straight eighths for rock.
BeatSongRecipe typicalRecipe(Style s) {
    BeatSongRecipe r;
    r.style = s;
    switch (s) {
        case Style::fourOnTheFloor: r.bpm = 124; break;
        case Style::rock: r.bpm = 118, r.introSeconds = 2; break;
        case Style::shuffle: r.bpm = 96, r.swing = 0.64; break;
        case Style::ballad: r.bpm = 72, r.swing = 0.55, r.introSeconds = 4, r.outroSeconds = 4, r.humanMs = 4; break;
        case Style::drumAndBass: r.bpm = 172; break;
    }
    return r;
}

BeatSong composeBeatSong(const BeatSongRecipe& r) {
    // The conditions are written as negations so that a NaN is refused too.
    if (!(r.bpm >= 30 && r.bpm <= 300) || !(r.seconds > 0)) throw std::invalid_argument("a beat song needs 30..300 BPM and some length");
    BeatSong song;
    song.midi.title = styleName(r.style);
    // The grid: quarter notes whose period wanders slowly around the tempo.
    const double twoPi = 6.283185307179586;
    // Each step uses the tempo at its own beat. At 120 BPM with a drift of 0.02 the tempo moves
    // between 117.6 and 122.4, so beats lie about 0.510 to 0.490 seconds apart.
    for (double t = r.introSeconds; t < r.introSeconds + r.seconds;) {
        song.beats.push_back(t);
        double bpm = r.bpm * (1 + r.driftShare * std::sin(twoPi * (t - r.introSeconds) / r.driftPeriodSeconds));
        t += 60.0 / bpm;
    }
    // The beat after the last closes the groove (a last hit on it), so it is a true beat too.
    const double last = song.beats.back() + (song.beats.back() - song.beats[song.beats.size() - 2]);
    song.beats.push_back(last);
    // This is the nominal tempo; the drift shows only in the beats and the event times.
    song.midi.secondsPerBeat = 60.0 / r.bpm;

    Groove g{{}, std::mt19937(r.seed), r.humanMs / 1e3};
    auto program = [&](uint8_t channel, int p) { g.events.push_back({0.0, kProgram, channel, static_cast<uint8_t>(p), 0}); };
    const int chordProgram = r.style == Style::rock ? 30 : r.style == Style::shuffle ? 17 : r.style == Style::ballad ? 0 : 89;
    const int bassProgram = r.style == Style::drumAndBass || r.style == Style::fourOnTheFloor ? 38 : 33;
    program(kChords, chordProgram);
    program(kBass, bassProgram);
    program(kDrums, 0);
    // The chord ends 0.05 seconds before the first beat, before humanising: an opening of 2
    // seconds holds it from 0.1 to 1.95.
    if (r.introSeconds > 0) g.chord(0, 0.1, r.introSeconds - 0.15, 70);

    // The closing beat is left out: it only supplies the last period, which keeps beats[k + 1]
    // within the list.
    const size_t beats = song.beats.size() - 1;
    for (size_t k = 0; k < beats; ++k) {
        const double t = song.beats[k], period = song.beats[k + 1] - t;
        const int inBar = static_cast<int>(k % 4), bar = static_cast<int>(k / 4);
        const double off = t + r.swing * period;                      // the off-eighth
        // The swing point splits the beat into two unequal halves, and each half is divided
        // evenly. Straight time puts the sixteenths at 0, 0.25, 0.5 and 0.75 of the beat; a swing
        // of 0.64 puts them at 0, 0.32, 0.64 and 0.82.
        auto sixteenth = [&](int i) { return t + (i < 2 ? i * r.swing / 2 : r.swing + (i - 2) * (1 - r.swing) / 2) * period; };
        const int root = kRoots[bar % 4];
        switch (r.style) {
            case Style::fourOnTheFloor:
                g.hit(kick, t, 118);
                if (inBar % 2 == 1) g.hit(clap, t, 100);
                g.hit(openHat, off, 80);
                for (int i : {1, 3}) g.hit(closedHat, sixteenth(i), 50);
                g.note(kBass, root, off, period * 0.4, 100);
                if (inBar == 0) g.chord(bar, t, period * 3.8, 60);
                break;
            case Style::rock:
                if (inBar % 2 == 0) g.hit(kick, t, 115);
                if (inBar == 1) g.hit(kick, off, 95);
                if (inBar % 2 == 1) g.hit(snare, t, 112);
                g.hit(closedHat, t, 80);
                g.hit(closedHat, off, 65);
                g.note(kBass, root, t, period * 0.45, 100);
                g.note(kBass, root, off, period * 0.4, 85);
                if (inBar % 2 == 0) g.chord(bar, t, period * 1.8, 80, 0);
                break;
            case Style::shuffle:
                if (inBar % 2 == 0) g.hit(kick, t, 110);
                if (inBar % 2 == 1) g.hit(snare, t, 105);
                g.hit(ride, t, 85);
                g.hit(ride, off, 60);
                g.note(kBass, root + (inBar == 1 ? 4 : inBar == 2 ? 7 : inBar == 3 ? 9 : 0), t, period * 0.8, 100);
                if (inBar % 2 == 1) g.chord(bar, off, period * 0.3, 75);
                break;
            case Style::ballad:
                if (inBar == 0) g.hit(kick, t, 95);
                if (inBar == 2) g.hit(kick, t, 80);
                if (inBar % 2 == 1) g.hit(rim, t, 90);
                g.hit(closedHat, t, 55);
                g.hit(closedHat, off, 40);
                if (inBar % 2 == 0) g.note(kBass, root, t, period * 1.8, 90);
                // Piano: the chord's notes one per eighth, the beat's note the stronger.
                g.note(kChords, root + 24, t, period * 0.9, 85);
                // In bar 2 the beat's note is 45 + 24 = 69; the off-eighth adds the third, 72, on
                // even beats and the fifth, 76, on odd ones.
                g.note(kChords, root + 24 + (inBar % 2 ? 7 : kThirds[bar % 4]), off, period * 0.5, 60);
                break;
            case Style::drumAndBass: {
                // Two-step over two beats: kick, snare, (kick on the off-eighth), snare.
                if (inBar == 0) g.hit(kick, t, 120);
                if (inBar % 2 == 1) g.hit(snare, t, 115);
                if (inBar == 2) g.hit(closedHat, t, 90);
                if (inBar == 2) g.hit(kick, off, 110);
                g.hit(closedHat, off, 60);
                for (int i : {1, 3}) g.hit(closedHat, sixteenth(i), 45);
                if (inBar == 0) g.note(kBass, root - 12, t, period * 3.5, 110);
                if (inBar == 0) g.chord(bar, t, period * 3.9, 50);
                break;
            }
        }
    }
    // The closing hit and, where asked, a held chord ringing out without a beat.
    const int lastBar = static_cast<int>(beats / 4);
    g.hit(kick, last, 115);
    g.hit(crash, last, 100);
    g.note(kBass, kRoots[lastBar % 4], last, 0.6 + r.outroSeconds, 90);
    g.chord(lastBar, last, 0.6 + r.outroSeconds, 70);

    // Humanised notes can overtake each other, so the order is settled here. The sort is stable so
    // that the program changes, added first at time 0, stay ahead of a note that also starts at 0.
    std::stable_sort(g.events.begin(), g.events.end(), [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
    song.midi.events = std::move(g.events);
    song.midi.lastEventSeconds = song.midi.events.back().seconds;
    return song;
}

std::string testSoundFont() {
    // MuseScore's General set: neither FluidR3 nor TimGM6mb, which the levels are rendered with.
    for (const char* p : {"/usr/share/sounds/sf3/MuseScore_General.sf3", "/usr/share/sounds/sf3/MuseScore_General_Lite.sf3"})
        if (std::filesystem::exists(p)) return p;
    throw std::runtime_error("the test songs' SoundFont (Debian's musescore-general-soundfont-small) is not installed");
}

void writeBeatSong(const BeatSong& song, const std::string& path) {
    songs::StereoSamples s = songs::renderSong(song.midi, testSoundFont(), 1.0);
    // Peaks at -1 dBFS: loud, and never clipped in a 16-bit file.
    float peak = 1e-6f;
    for (size_t i = 0; i < s.frames(); ++i) peak = std::max({peak, std::fabs(s.left[i]), std::fabs(s.right[i])});
    // -1 dBFS is 10^(-1/20), about 0.891. Both channels share one gain, which keeps the stereo
    // balance.
    const float gain = 0.891f / peak;
    for (size_t i = 0; i < s.frames(); ++i) s.left[i] *= gain, s.right[i] *= gain;
    const std::string ext = std::filesystem::path(path).extension().string();
    // The comparison is exact, so any other extension, or none, gives Ogg Vorbis.
    songs::SoundFormat format = ext == ".wav"    ? songs::SoundFormat::wav
                                : ext == ".flac" ? songs::SoundFormat::flac
                                : ext == ".mp3"  ? songs::SoundFormat::mp3
                                                 : songs::SoundFormat::oggVorbis;
    songs::writeSound(path, s, format);
}

}  // namespace beatsongs
