#include "import/SongImport.h"

#include <filesystem>

#include "import/ImportError.h"
#include "import/ImportProgress.h"

namespace import {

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
    if (out.plan.error == "stopped") throw ImportCancelled();
    if (!out.plan.ok()) {
        out.problems.push_back(out.plan.error);
        return out;
    }
    out.verdict = check(out.plan);
    if (progress) progress->report(0.95);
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
    out.song = MySongs(request.dataFolder)
                   .add(kept, request.file, out.plan.coins, out.plan.layoutText, progress ? &progress->stopFlag() : nullptr);
    if (progress) progress->report(1.0);
    return out;
}

}  // namespace import
