/*
 * Runs the import as one chain in which each step fills a part of ImportResult that the next one
 * reads: samples, beats, plan, verdict, kept song. It ends early either by an exception or by
 * returning with `problems` filled. MySongs::add comes last, so a refused road never reaches the
 * data folder.
 */
#include "import/SongImport.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "import/ImportError.h"
#include "import/ImportProgress.h"
#include "track/RoadProposer.h"

namespace import {
namespace {

// Either list being empty gives no value, which also keeps the division from zero; 3 of 4 releases
// near an eighth give 0.75.
std::optional<double> shareNearOne(const std::vector<double>& releases, const std::vector<double>& eighths, double window) {
    if (releases.empty() || eighths.empty()) return std::nullopt;
    int on = 0;
    for (double t : releases) on += nearOneOf(eighths, t, window);
    return static_cast<double>(on) / static_cast<double>(releases.size());
}

// Only measures, never refuses. Both shares stay unset without releases or coins, and the first
// coin is needed to place the grid.
void measureReleases(ImportResult& out) {
    const std::vector<double>& releases = out.verdict.idealReleases;
    if (releases.empty() || out.plan.coins.empty()) return;
    RoadProposerDef grid;
    aimAtEighths(grid, out.beats.bpm, out.plan.coins.front());
    int on = 0;
    for (double t : releases) on += onGrid(t, grid.gridSeconds, grid.gridOriginSeconds, grid.gridWindowSeconds);
    out.releasesOnGrid = static_cast<double>(on) / static_cast<double>(releases.size());
    out.releasesOnSongEighths = shareNearOne(releases, eighthsOf(out.beats.beats, out.beats.bpm), grid.gridWindowSeconds);
}

}  // namespace

ImportResult importSong(const ImportRequest& request, const RoadCheck& check, ImportProgress* progress) {
    ImportResult out;
    const MonoSong song = decodeSong(request.file, request.limits, progress, 0.0, 0.25);
    out.seconds = song.seconds();
    out.beats = trackBeats(song, progress, 0.25, 0.55);
    // A song needs a steady pulse for its road: a few seconds of it at the least.
    if (out.beats.beats.size() < 8)
        throw ImportError(request.file + ": no beat found (" + std::to_string(out.beats.beats.size()) +
                          " beats on an attack; a song needs a steady beat for its road)");
    if (progress) progress->report(0.55);
    out.plan = planLevel(out.beats.beats, out.beats.bpm, progress ? &progress->stopFlag() : nullptr);
    if (progress) progress->report(0.7);
    // planLevel reports a stop as an error text, so this test must come before ok(), or a
    // cancelled import would come back as a refused song.
    if (out.plan.error == "stopped") throw ImportCancelled();
    if (!out.plan.ok()) {
        out.problems.push_back(out.plan.error);
        return out;
    }
    out.verdict = check(out.plan);
    // An aimed road the autopilot cannot win may still be won unaimed: the check decides.
    if (!out.verdict.problems.empty() && out.plan.aimed) {
        // Changes the plan in place, so the second verdict, the measured shares and the layout
        // that is kept all belong to the same road.
        out.plan.useUnaimed();
        out.verdict = check(out.plan);
    }
    if (progress) progress->report(0.95);
    // Done before the verdict is acted on, so a refused road carries its shares too.
    measureReleases(out);
    if (!out.verdict.problems.empty()) {
        out.problems = out.verdict.problems;
        return out;
    }
    MySong kept;
    kept.title = request.title.empty() ? std::filesystem::path(request.file).stem().string() : request.title;
    kept.artist = request.artist;
    kept.seconds = out.seconds;
    kept.bpm = out.beats.bpm;
    kept.coins = static_cast<int>(out.plan.coins.size());
    kept.beatsTracked = static_cast<int>(out.beats.beats.size());
    // The returned song is the one to hand on, since add settles the id.
    out.song = MySongs(request.dataFolder)
                   .add(kept, request.file, out.plan.coins, out.plan.layoutText, progress ? &progress->stopFlag() : nullptr);
    if (progress) progress->report(1.0);
    return out;
}

}  // namespace import
