// Proposes a road for a song's coin beats: the layout tokens a level's layout text holds (a first
// draft an author may edit, or the road of a song laid at run time). Bends, half turns and loop
// turns go only where the song leaves a gap between coin beats (a beat on a bend gets no coin);
// speed-up sections where the beats crowd; checkpoint thresholds always fall on coin straights;
// three stars; the road never lies on itself, except where a loop turn's last straight crosses its
// first. Pure: no globals, no printing, so it may run on a worker thread.
// Plain standard types only: the layout tool includes this header as well as the game.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

struct RoadProposerDef {
    bool gentle = false;    // quarter bends and half turns only, fewer half turns (early levels)
    bool speedups = true;   // speed-up sections where the beats crowd (never when gentle)
    uint32_t seed = 1;      // picks among the turns; the same seed and beats give the same road
    double marginBefore = 0.9, marginAfter = 1.4;  // music distance kept clear of beats around a bend
    int minStraightsBetweenTurns = 1;
    int openingBeats = 3;   // coin beats met on the first straights before the first turn
    long searchLimit = 400000;  // roads tried before giving up
    // The song's grid (its eighth notes) that each bend's ideal release, the moment the car's
    // heading lines up with the exit, is aimed at: the period and one moment of it, in song
    // seconds; a period of 0 aims at nothing. A release counts as on the grid within the window.
    // Aimed, the proposal is the road with the most bends, those on the grid counting twice,
    // that keeps at least minOnGridShare of its releases on the grid; when no road keeps it, the
    // road that comes closest. 0 asks for no share: the most bends, the grid only preferred. The
    // geometry decides what is possible: the pieces' fixed lengths and the beats' gaps leave a
    // slow song few places where a bend ends on the grid. Coins stay on their beats regardless.
    double gridSeconds = 0, gridOriginSeconds = 0;
    double gridWindowSeconds = 0.0225;
    double minOnGridShare = 0.8;
    int beamWidth = 256;  // roads kept side by side while aiming
    // Checked between roads tried when set: the proposal gives up soon after it turns true.
    const std::atomic<bool>* stop = nullptr;
};

// Where the car's heading lines up with a bend's exit (its ideal release), past the end of the
// bend's music distance, in road units.
constexpr double kReleasePastBendEnd = 0.017;

struct RoadProposal {
    std::vector<std::string> tokens;  // the layout's tokens; empty when no road was found
    std::string error;                // why there is none; empty on success
    int bends = 0;        // anchored bends (each one release)
    int bendsOnGrid = 0;  // of them, those whose ideal release is predicted on the grid (aimed only)
    bool ok() const { return error.empty(); }
};

// The most coin beats a proposal takes; more is a mistake in the input (a song of hours).
constexpr size_t kMaxProposerBeats = 100000;

// beatSeconds: the song times of the coin beats, ascending, in seconds (at most kMaxProposerBeats).
RoadProposal proposeRoad(const std::vector<double>& beatSeconds, const RoadProposerDef& def = {});

// Is the moment `t` within `windowSeconds` of the grid of period `gridSeconds` through `originSeconds`?
bool onGrid(double t, double gridSeconds, double originSeconds, double windowSeconds);

// The eighth-note grid of a song of `bpm` quarter notes a minute through its first beat, set on `def`.
void aimAtEighths(RoadProposerDef& def, double bpm, double firstBeatSeconds);

// The tokens as a layout text: ", " between them, a line break after every eighth, a final newline.
std::string layoutTextOf(const std::vector<std::string>& tokens);
