// The replays the game keeps in the data folder's "replays" folder: the last kRecentReplays
// finished runs, named by when they were played, and the best run of each level (and of the
// endless mode); older ones are removed as new ones come. Each is an input file whose header holds
// what the run depended on and the summary it printed.
#pragma once
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/InputFile.h"

constexpr size_t kRecentReplays = 20;
// A replay is a few kilobytes; the cap keeps a stray big file from being read whole.
constexpr size_t kMaxReplayBytes = 4u << 20;
// The folder holds the recent replays and one best per level; more entries than this are not read.
constexpr size_t kMaxShelfEntries = 4096;

// What the listing shows of a replay, read from its header and summary.
struct ReplayFigures {
    std::optional<int> level;  // none for endless
    std::string mode;          // "level" | "endless"
    std::string result;        // "won" | "crashed" | "timeout"
    int stars = 0;
    int coins = 0;
    int points = 0;
    double accuracy = 0;
    bool practice = false;
    bool authorRoad = false;   // played on a layout of the author's own, not the level's road
};

struct ShelvedReplay {
    std::string path;
    std::string fileName;
    bool best = false;
    std::string date;
    ReplayFigures figures;
};

// A replay's figures; throws std::runtime_error with the reason when its
// summary line is missing or not a run summary.
ReplayFigures replayFigures(const InputFile& replay);

// Whether run `a` beats run `b` of the same level: won first, then stars, coins, accuracy
// (endless: points, then accuracy).
bool betterRun(const ReplayFigures& a, const ReplayFigures& b);

class ReplayShelf {
public:
    // The data folder's "replays" folder, made when first written to.
    ReplayShelf();
    explicit ReplayShelf(std::string folder) : folder_(std::move(folder)) {}

    const std::string& folder() const { return folder_; }

    struct Kept {
        std::string path;  // the recent replay written
        bool best = false; // it is also the level's best now
    };
    // Writes the replay (its `date` and `summary` lines must be set) as a recent one, and as its
    // level's best when it beats the one kept (never for practice or an author's road). Throws
    // engine::FileError naming the file that could not be written.
    Kept keep(const InputFile& replay);

    // Recent replays, oldest first, then the bests. A file that cannot be read or parsed is left
    // out, its name and reason added to `problems`.
    std::vector<ShelvedReplay> list(std::vector<std::string>* problems = nullptr) const;

    // The best replay kept for a level (its path), if any.
    std::optional<std::string> bestOf(std::optional<int> level) const;

    // The name a level's best is kept under: best-level-N.replay, best-endless.replay.
    static std::string bestName(std::optional<int> level);

private:
    // The regular files of the folder named <prefix>...<extension>, sorted.
    std::vector<std::string> namesStartingWith(const char* prefix) const;
    std::string folder_;
};

// Reads and parses a replay file: at most kMaxReplayBytes, a regular file. Throws
// std::runtime_error whose message names the file (and the line for a parse error).
InputFile readReplay(const std::string& path);
