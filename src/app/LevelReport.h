// A level author's report on one shipped level: the road built from the game's own data (beats
// used and lost, flags, stars, finish, where the road lies on itself, anchors too close to tell
// apart, speed-ups that start in a bend's swing) and the autopilot's run of it.
#pragma once
#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "autoplay/LevelRun.h"

namespace engine {
class PreferenceStore;
}

namespace app {

struct LostBeat {
    float time;
    std::string where;  // "bend" | "beforeRoad" | "other"
};
struct PiecePair {
    int a, b;
    float distance = 0;
};

struct LevelReport {
    int level = 0;
    bool built = false;
    int beatsInList = 0, beatsUsed = 0, coins = 0;
    std::vector<float> coinTimes;  // the beats that got a coin, ascending
    double coinShare = 0;
    std::vector<LostBeat> beatsLost;
    std::vector<float> flags, stars;  // song seconds
    bool winningStarBuilt = false, finishLine = false;
    std::vector<PiecePair> overlaps, anchorsTooClose;
    std::vector<int> speedupInSwing;
    RunResult autopilot;
    // Beats of the coins the autopilot passed without eating, before the winning star (past it the
    // run is over).
    std::vector<float> coinsMissed;
    // The share of the autopilot's ideal release moments within 22.5 ms of the song's eighth-note
    // grid (through its first beat; RoadProposerDef's window); none when the song's tempo is not
    // known or nothing was released.
    std::optional<double> releasesOnGrid;
    std::vector<std::string> problems;
    bool ok() const { return problems.empty(); }
};

// What a level must reach to ship.
constexpr double kMinCoinShare = 0.9;     // of the beats used
constexpr double kMinOnBeatShare = 0.95;  // of the coins eaten, within 22.5 ms of their beat
constexpr int kCheckpointFlags = 3;

// Builds and plays level N from the game's assets. The autopilot's run needs the engine started.
LevelReport reportLevel(int level);

// A road of the author's own: its layout text and its coin beats (song seconds).
struct AuthorRoad {
    std::string layoutText;
    std::vector<float> beats;
    const std::atomic<bool>* stop = nullptr;  // the autopilot's run ends early once it turns true
};
// The level an author's road is built and played as: past the tutorial's marks, with its own
// beat limit (all its beats).
constexpr int kAuthorRoadLevel = 12;
// The same report on an author's road; the autopilot's run keeps what it earns in `store`, not in
// the player's.
LevelReport reportAuthorRoad(const AuthorRoad& road, engine::PreferenceStore& store);

}  // namespace app
