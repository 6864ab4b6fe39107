// One run of the level scene without a window: the scene "Main" driven frame by frame at 60 frames
// a second, played by the autopilot through the pointer (or by nobody), until the result panel is
// shown with no revive left to take, or until a limit. Its summary is what `beatsling play
// --headless` prints and what the end-to-end tests read.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "autoplay/Autopilot.h"
#include "engine/AudioClip.h"
#include "hud/CoinTiming.h"
#include "track/BeatList.h"

namespace engine {
class FrameLoop;
class PointerScript;
class World;
}  // namespace engine

struct HeadlessRunOptions {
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
    // A frame of the caller's own (the window): it steps the driver once with the frame time it
    // chooses (the scripted pointer is fed there), may draw, and returns the milliseconds of work
    // the frame took, or nothing to stop (the window was closed). Without it each frame is one
    // driver step of 1/60 s.
    std::function<std::optional<double>(engine::FrameLoop&)> frameRunner;
    // A person plays: no lone tap, no end at the result panel and no frame limit unless one is
    // given; the run goes on until the frame runner stops it (or the limit).
    bool untilStopped = false;
    // Called once the frames are over, while the world still stands (a screenshot).
    std::function<void(engine::World&)> beforeWorldEnds;
};

struct BeatError {
    double median = 0, p95 = 0, max = 0;  // ms
};


struct FrameTimes {
    double median = 0, p99 = 0, max = 0;  // ms of work per frame
};

struct RunSummary {
    int level = 1;
    std::string mode;    // "level" | "endless"
    std::string result;  // "won" | "crashed" | "timeout"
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
    // Not printed: what the tests look at besides.
    int revivesTaken = 0;
    std::vector<double> coinErrorsMs;  // signed: song time - the coin's beat, in pickup order
    std::vector<double> coinBeats;     // each of those coins' beat (song seconds)
};

// A scene of the run could not be built (a broken or missing asset); the message names the scene
// and what was wrong, with the file.
class SceneBuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Runs one headless game. Throws engine::SettingsError and the startup's errors, and
// SceneBuildError as soon as a scene it loads reports a fault (World::sceneFaults): a half-built
// scene is never played to its limit as if it were a run.
RunSummary runHeadless(const HeadlessRunOptions& options);

// Builds a click track of the beats (a short tick at each one) as a clip with samples, `tail`
// seconds longer than the last beat. Beats past kMaxSongSeconds are left out, so the clip takes
// at most about 80 MB.
engine::AudioClipPtr makeClickTrack(const std::string& name, const std::vector<float>& beats, float tail = 2.0f);
