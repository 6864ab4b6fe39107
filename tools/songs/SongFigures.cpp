/*
 * Measures a song read back from MIDI. A channel's note-on and note-off events are paired into
 * notes, narrowed to the clip when the song is a loop, then grouped by a bar index taken from the
 * opening tempo. Harmony compares bass and lead pitch classes with the chords sounding in the same
 * bar; lead variety counts bars that look alike. Nothing is kept between calls, so each figure is
 * worked out afresh from the events.
 */
#include "SongFigures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "SongComposer.h"

namespace songs {
namespace {

constexpr double kOnTime = 0.002;  // a note this close to a beat starts on it

// Relies on events being in time order, so notes come out by start. A second note-on for a
// sounding pitch ends the first note before opening another, and a note-off with nothing open is
// ignored.
std::vector<SongNote> allNotesOf(const SongMidi& song, int channel) {
    std::vector<SongNote> notes;
    std::map<int, size_t> open;  // pitch -> index of its sounding note
    for (const auto& e : song.events) {
        if (e.channel != channel || (e.kind != 0x90 && e.kind != 0x80)) continue;
        if (auto it = open.find(e.p1); it != open.end()) {
            notes[it->second].end = e.seconds;
            open.erase(it);
        }
        if (e.kind == 0x90) {
            open[e.p1] = notes.size();
            notes.push_back({e.seconds, e.seconds, e.p1, e.p2});
        }
    }
    for (auto [pitch, i] : open) notes[i].end = song.lastEventSeconds;
    return notes;
}

double barSeconds(const SongMidi& song) { return 4 * song.secondsPerBeat; }

int barOf(const SongMidi& song, double t) { return static_cast<int>(std::floor((t + kOnTime) / barSeconds(song))); }

// Pitch classes of the chord notes sounding in each bar.
std::map<int, std::set<int>> chordTonesByBar(const SongMidi& song) {
    std::map<int, std::set<int>> tones;
    for (const auto& n : notesOf(song, kChordChannel))
        for (int b = barOf(song, n.start); b * barSeconds(song) < n.end - kOnTime; ++b) tones[b].insert(n.pitch % 12);
    return tones;
}

}  // namespace

std::vector<SongNote> notesOf(const SongMidi& song, int channel) {
    auto notes = allNotesOf(song, channel);
    // A loop is judged by its clip: the time round between its marks.
    if (song.loop)
        std::erase_if(notes, [&](const SongNote& n) {
            // A note held in from before the start mark is dropped whole, and one on the end mark
            // belongs to the next round.
            return n.start < song.loop->first - kOnTime || n.start >= song.loop->second - kOnTime;
        });
    return notes;
}

HarmonyFigures harmonyOf(const SongMidi& song) {
    HarmonyFigures f;
    const auto tones = chordTonesByBar(song);
    // The bass's root of a bar: the lowest of its first notes there.
    std::map<int, SongNote> roots;
    for (const auto& n : notesOf(song, kBassChannel)) {
        auto [it, fresh] = roots.emplace(barOf(song, n.start), n);
        // Only a note struck together with the bar's first can replace it; a later, lower one does
        // not.
        if (!fresh && std::fabs(n.start - it->second.start) < kOnTime && n.pitch < it->second.pitch) it->second = n;
    }
    for (const auto& [bar, root] : roots) {
        auto t = tones.find(bar);
        if (t == tones.end()) continue;
        ++f.bars;
        if (!t->second.count(root.pitch % 12)) f.clashBars.push_back(bar + 1);
    }
    const double half = barSeconds(song) / 2;
    for (const auto& n : notesOf(song, kLeadChannel)) {
        double beat = n.start / half;
        if (std::fabs(beat - std::round(beat)) * half > kOnTime) continue;
        auto t = tones.find(barOf(song, n.start));
        if (t == tones.end()) continue;
        ++f.strongLeadNotes;
        f.strongLeadChordTones += t->second.count(n.pitch % 12) ? 1 : 0;
    }
    return f;
}

LeadFigures leadOf(const SongMidi& song) {
    LeadFigures f;
    const double step = barSeconds(song) / kStepsPerBar;
    std::map<int, std::vector<std::tuple<long, int, long>>> bars;  // bar -> (step, pitch, length in steps)
    std::set<int> classes;
    for (const auto& n : notesOf(song, kLeadChannel)) {
        int bar = barOf(song, n.start);
        double at = n.start - bar * barSeconds(song);
        // Rounding to steps lets bars compare equal despite tiny time differences; velocity is
        // left out.
        bars[bar].emplace_back(std::lround(at / step), n.pitch, std::lround((n.end - n.start) / step));
        classes.insert(n.pitch % 12);
    }
    std::map<std::vector<std::tuple<long, int, long>>, int> seen;
    for (const auto& [bar, notes] : bars) ++seen[notes];
    f.bars = static_cast<int>(bars.size());
    f.distinctBars = static_cast<int>(seen.size());
    f.pitchClasses = static_cast<int>(classes.size());
    static const int major[] = {0, 2, 4, 5, 7, 9, 11};
    // Tries all twelve roots. Natural minor shares its pitch classes with a major scale, so a full
    // A minor passes as C major.
    for (int key = 0; key < 12 && !f.fullScale; ++key)
        f.fullScale = std::all_of(std::begin(major), std::end(major), [&](int s) { return classes.count((key + s) % 12) > 0; });
    return f;
}

}  // namespace songs
