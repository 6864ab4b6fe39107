// What a listener would check in each song, against the songs' goals:
//   songfigures [--sound DIR] SONG.mid...
// From the MIDI: bars whose bass root is a chord tone, the lead's chord notes on beats 1 and 3,
// its different bars and pitch classes. With DIR (the build's assets/Music), from the rendered
// clip DIR/NAME.ogg: integrated loudness and loudness range (EBU R128).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Loudness.h"
#include "SongFigures.h"
#include "SongMidi.h"
#include "SoundFiles.h"

namespace {

// The shares are fractions of 1 and are printed as percentages; the loudness range is in LU.
constexpr double kLeadChordShareGoal = 0.6, kDistinctBarsGoal = 0.6, kLoudnessRangeGoal = 4.0;
constexpr int kPitchClassGoal = 8;

const char* mark(bool met) { return met ? "ok" : "MISS"; }

}  // namespace

// Returns 2 for wrong usage and 1 when a file cannot be processed. Songs that miss a goal are only
// marked and counted, so the result is still 0.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string soundDir;
    // The option is recognised only as the first argument; once it is removed, the rest are song
    // paths.
    if (args.size() >= 2 && args[0] == "--sound") {
        soundDir = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: songfigures [--sound DIR] SONG.mid...\n");
        return 2;
    }
    int missed = 0;
    try {
        std::printf("%-8s %14s %15s %18s %15s  %s\n", "song", "bass in chord", "lead on chord", "lead bars differ",
                    "pitch classes", "loudness, range");
        // Each row is printed as soon as its song is measured. An exception ends the whole run, so
        // the songs after a failing one get no row.
        for (const auto& path : args) {
            const auto song = songs::readSongMidi(path);
            const auto h = songs::harmonyOf(song);
            const auto l = songs::leadOf(song);
            const std::string name = std::filesystem::path(path).stem().string();
            const int inChord = h.bars - static_cast<int>(h.clashBars.size());
            // The bass allows no exception: a single clashing bar misses the goal. Pitch classes
            // pass either by count or by covering a whole scale, so a song with seven of them can
            // still pass.
            const bool bassOk = h.clashBars.empty(), leadOk = h.leadShare() >= kLeadChordShareGoal,
                       barsOk = l.distinctShare() >= kDistinctBarsGoal,
                       classesOk = l.pitchClasses >= kPitchClassGoal || l.fullScale;
            char loud[64] = "-";
            // Without a sound folder the range is not measured; it then counts as met and the
            // column shows a dash.
            bool rangeOk = true;
            if (!soundDir.empty()) {
                // The clip is found by the MIDI file's stem: songs/a.mid is measured from
                // DIR/a.ogg.
                const auto f = songs::measureLoudness(songs::readStereo(soundDir + "/" + name + ".ogg"));
                rangeOk = f.range >= kLoudnessRangeGoal;
                std::snprintf(loud, sizeof loud, "%5.1f LUFS %4.1f LU %-4s", f.integrated, f.range, mark(rangeOk));
            }
            std::printf("%-8s %6d/%-3d %-4s %5.0f%% %-4s %4d/%-3d %3.0f%% %-4s %3d%-6s %-4s %s\n", name.c_str(), inChord,
                        h.bars, mark(bassOk), 100 * h.leadShare(), mark(leadOk), l.distinctBars, l.bars,
                        100 * l.distinctShare(), mark(barsOk), l.pitchClasses, l.fullScale ? " scale" : "",
                        mark(classesOk), loud);
            // A song adds one at most, however many goals it misses.
            missed += !(bassOk && leadOk && barsOk && classesOk && rangeOk);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "songfigures: %s\n", e.what());
        return 1;
    }
    std::printf("goals: every bass root in its chord, lead on chord >= %.0f%%, lead bars differ >= %.0f%%, "
                ">= %d pitch classes or a whole scale, loudness range >= %.0f LU; %d song(s) short of them\n",
                100 * kLeadChordShareGoal, 100 * kDistinctBarsGoal, kPitchClassGoal, kLoudnessRangeGoal, missed);
    return 0;
}
