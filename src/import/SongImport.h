// Making a player's sound file into a level of their own: decode it, track its beats, choose its
// coins and lay its road, have the road checked (the validator and the autopilot, which the
// caller brings: they live above this folder), and keep it in the data folder only when all of
// that holds. Runs on any thread; progress and cancelling go through ImportProgress.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "import/BeatTracker.h"
#include "import/LevelPlan.h"
#include "import/MySongs.h"
#include "import/SongDecoder.h"

namespace import {

class ImportProgress;

struct ImportRequest {
    std::string file;
    std::string title, artist;  // the title defaults to the file's name
    std::string dataFolder;
    SongLimits limits;
};

// What the road's check found: the autopilot's run and every problem that refuses the road.
struct RoadVerdict {
    std::string result = "none";  // "won" | "crashed" | "timeout"
    int stars = 0, coins = 0;
    int within22 = 0, within45 = 0, within90 = 0, early = 0, late = 0;
    std::vector<double> idealReleases;  // the run's ideal release moments (song seconds)
    std::vector<std::string> problems;
};
using RoadCheck = std::function<RoadVerdict(const LevelPlan&)>;

struct ImportResult {
    MySong song;          // as kept (id empty when refused)
    TrackedBeats beats;
    LevelPlan plan;
    RoadVerdict verdict;
    double seconds = 0;   // the song's length
    // Shares of the autopilot's ideal releases within 22.5 ms of an eighth: of the tracked tempo's
    // grid through the first coin (the grid the road was aimed at), and of the song's own eighths
    // (its tracked beats and the eighths between them, which follow a drifting tempo). None when
    // nothing was released.
    std::optional<double> releasesOnGrid, releasesOnSongEighths;
    std::vector<std::string> problems;  // why it was refused; empty when kept
    bool ok() const { return problems.empty(); }
};

// Throws ImportError for a file that cannot be made a level at all (not sound, empty, too long,
// too big, no beat) and ImportCancelled when stopped; a road that its check refuses comes back
// with its problems and nothing kept.
ImportResult importSong(const ImportRequest& request, const RoadCheck& check, ImportProgress* progress = nullptr);

}  // namespace import
