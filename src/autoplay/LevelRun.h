// The level runner: one run of the level scene on any platform, frame by frame on the platform's
// clock (60 equal frames a second headless; the display's pace in a window) with the device's
// events from its input pump, played by the autopilot through the pointer, by a person, or by
// nobody, until the result panel is shown with no revive left to take, or until a limit. Its
// result is what `beatsling play` prints, what `validate` and the benchmarks read and what the
// end-to-end tests check.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "autoplay/Autopilot.h"
#include "autoplay/InputFile.h"
#include "engine/AudioClip.h"
#include "hud/CoinTiming.h"
#include "track/BeatList.h"

namespace engine {
class PointerScript;
class PreferenceStore;
struct Platform;
class World;
}  // namespace engine

struct LevelRunOptions {
    int level = 1;
    bool endless = false;
    bool autoplay = true;
    bool revive = false;           // the autopilot takes the revive the result panel offers
    float releaseWithinDegrees = 3.0f;
    std::optional<uint64_t> maxFrames;   // --frames
    std::optional<float> maxSongSeconds; // --seconds: of song time
    // A road of the author's own (--layout, --beats) instead of the level's; its song is a click
    // track of its beats. The level still picks the beat limit and the tutorial marks.
    std::optional<std::string> layoutText;
    std::vector<float> beats;
    // With an author's road: the level's beat limit replaced (a benchmark's road of any length).
    std::optional<int> beatLimit;
    // Speed steps taken before the start, as the run controller's ramp takes them (run speed and
    // song pitch x 1.008 each): a test setting for a run that starts fast.
    int speedStepsBeforeStart = 0;
    // Runs engine::startup() first (settings, data folder, store); tests bring their own folder.
    bool startup = true;
    // A test's own hand on the pointer: called before each frame ahead of the autopilot; when it
    // returns true the autopilot sits that frame out.
    std::function<bool(engine::World&, engine::PointerScript&)> pilotOverride;
    // The scene to run ("Main" plays the level; others just run their frames).
    std::string scene = "Main";
    // Called after each frame with the run's world; returning false ends the run there (a test
    // that has seen what it looks for).
    std::function<bool(engine::World&)> afterFrame;
    // A person plays: no lone tap, no end at the result panel and no frame limit unless one is
    // given; the run goes on until the platform's input pump asks to quit (or the limit).
    bool untilStopped = false;
    // An input file's moves play the run instead of the autopilot and the device's pointer.
    std::optional<std::vector<InputMove>> inputMoves;
    // A practice run: from flag `fromFlag` (0: the start) at `speed` (0.5, 0.75 or 1) of the song
    // and the car; nothing it earns is stored.
    struct Practice {
        int fromFlag = 0;
        float speed = 1.0f;
    };
    std::optional<Practice> practice;
    // A run played again (a replay, an input file): nothing it earns is stored.
    bool replaying = false;
    // Called with the run's world once it is made, before its first scene loads (what the
    // program adds to every level scene: the ghost of the best run).
    std::function<void(engine::World&)> onWorld;
    // The world's random source seeded with this (a replay); without it, as the settings seed it.
    std::optional<uint64_t> seed;
    // An endless replay's songs of the player's own, by id in list order; none: every song kept.
    std::optional<std::vector<std::string>> endlessSongs;
    // The store the run keeps its progress in instead of the program's (a check that must not pay
    // the player, such as an imported song's autopilot run).
    engine::PreferenceStore* preferences = nullptr;
    // Checked before each frame: the run ends (as by a limit) once it turns true.
    const std::atomic<bool>* stop = nullptr;
    // Called once the frames are over, while the world still stands (a screenshot).
    std::function<void(engine::World&)> beforeWorldEnds;
};

// How often a run's path notes the car's place, in seconds of song.
constexpr double kPathStep = 0.05;

struct BeatError {
    double median = 0, p95 = 0, max = 0;  // ms
};


// The run's releases against their ideal moments (ReleaseJudge).
struct ReleaseSummary {
    int count = 0, perfect = 0, great = 0, good = 0, early = 0, late = 0;
    double medianMs = 0;  // of the signed errors (negative: early)
    double p95Ms = 0;     // of their size
};

struct FrameTimes {
    double median = 0, p99 = 0, max = 0;  // ms of work per frame
};

// How a run ended: not run at all, won (all its stars), crashed, or stopped by a limit first.
enum class RunOutcome { NotRun, Won, Crashed, TimedOut };
// "none", "won", "crashed", "timeout": the words the summaries print.
const char* outcomeName(RunOutcome outcome);

// One run of a session (one load of the level scene): what it played and the moves made in it.
struct SessionRun {
    int level = 1;
    bool endless = false;
    std::optional<LevelRunOptions::Practice> practice;
    int startFlag = 0;   // the checkpoint it started from (a retry after a flag starts there)
    std::vector<InputMove> moves;
    bool ended = false;  // its run controller ended it (won or crashed) before the session did
};

struct RunResult {
    int level = 1;
    std::string mode;    // "level" | "endless"
    RunOutcome outcome = RunOutcome::NotRun;
    int stars = 0;
    int coins = 0;        // coins eaten
    int beats = 0;        // beat entries the road used
    int coinsOnTime = 0;  // coins the music player judged on the beat
    int percent = 0;
    int points = 0;
    BeatError beatErrorMs;
    CoinTiming timing;
    double songTime = 0;
    uint64_t frames = 0;
    double cpuMs = 0;
    FrameTimes frameMs;
    ReleaseSummary releases;
    double accuracy = 0;  // 0..100: mean credit per release
    int combo = 0;        // longest run of releases graded good or better
    bool assist = false;
    bool practice = false;
    std::vector<double> releaseErrorsMs;  // signed, in release order (not printed)
    std::vector<double> idealReleases;    // each of those releases' ideal moment (song seconds)
    // Who moved the pointer: "pointer" (a person), "autopilot" or "file".
    std::string input = "pointer";
    // The seed the run's random source started from (what a replay seeds it with).
    uint64_t seed = 0;
    // The player's songs an endless run's playlist held, by id in list order (a replay names them).
    std::vector<std::string> mySongs;
    // The car's place every kPathStep seconds of song while the run went on (a replay's path).
    std::vector<PathPoint> path;
    // The run's moves until its end, by song time (what --record-input writes).
    std::vector<InputMove> moves;
    // Not printed: what the tests look at besides.
    int revivesTaken = 0;
    int levelSceneLoads = 0;  // loads of the level scene in the session (a retry makes two)
    // Every run of the session, in order (a window where a person retries or picks levels).
    std::vector<SessionRun> sessionRuns;
    std::vector<double> coinErrorsMs;  // signed: song time - the coin's beat, in pickup order
    std::vector<double> coinBeats;     // each of those coins' beat (song seconds)
};

// A scene of the run could not be built (a broken or missing asset); the message names the scene
// and what was wrong, with the file.
class SceneBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A practice run asked for a flag its road does not have.
class PracticeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs one game in a World made for it on `platform` (with the program's settings and store).
// Throws PracticeError for a flag past the road's, engine::SettingsError and the startup's errors, engine::PlatformError for a platform
// without a frame clock, and SceneBuildError as soon as a scene it loads reports a fault
// (World::sceneFaults): a half-built scene is never played to its limit as if it were a run.
RunResult runLevel(const LevelRunOptions& options, engine::Platform& platform);
// The same on the program's installed platform (the headless one, unless the program chose).
RunResult runLevel(const LevelRunOptions& options);

// Builds a click track of the beats (a short tick at each one) as a clip with samples, `tail`
// seconds longer than the last beat. Beats past kMaxSongSeconds are left out, so the clip takes
// at most about 80 MB.
engine::AudioClipPtr makeClickTrack(const std::string& name, const std::vector<float>& beats, float tail = 2.0f);
