// A player's song laid out as a level: which of its beats carry coins and the road the proposer
// lays under them. A bend needs a stretch of song without a coin, so some beats give up theirs: the
// last k of every phrase of L beats, k as few as the song's tempo allows and L as long as keeps a
// bend every few seconds, tried from the most coins down until the proposer finds a road. A faster,
// denser song gets more turns a minute, half and loop turns and speed-up sections; a slow one gentle
// bends.
#pragma once
#include <atomic>
#include <string>
#include <vector>

namespace import {

// At least this share of the tracked beats carries a coin.
constexpr double kMinCoinShare = 0.6;
// A road aimed at the song's eighths is kept only while it keeps this share of the unaimed road's
// bends: on a slow, sparse song the grid leaves few places for a bend, and a road of a few bends
// is a worse level than one whose releases miss the grid.
constexpr double kMinAimedBendShare = 0.75;

// A song keeps its tempo when this share of its beats lies on the tracked tempo's grid.
constexpr double kSteadyBeatShare = 0.9;

// The song's eighths: each beat and the eighths between it and the next, as many as the local
// tempo puts there (a beat without an attack was dropped, leaving a longer gap). They follow a
// drifting tempo, where a grid of one period does not.
std::vector<double> eighthsOf(const std::vector<double>& beats, double bpm);
// Whether `t` lies within `window` of one of `sorted`.
bool nearOneOf(const std::vector<double>& sorted, double t, double window);

struct LevelPlan {
    std::vector<double> coins;        // song seconds, ascending
    std::vector<std::string> tokens;  // the layout
    std::string layoutText;
    double coinShare = 0;             // coins / tracked beats
    int phrase = 0, dropped = 0;      // the pattern: `dropped` coinless beats closing every `phrase`
    bool gentle = false, speedups = false;
    // The road's anchored bends. Aimed (a song of steady tempo): the proposer aimed its bends'
    // ideal releases at the eighths of that tempo through the first coin, predicting bendsOnGrid of
    // them on it. Any song's bends may also wait for its eighths in the coins' walk.
    int bends = 0, bendsOnGrid = 0;
    bool aimed = false;
    int unaimedBends = 0;
    int walkOnEighths = 0;  // the coins' walk's bends whose release it predicted on the song's eighths
    std::vector<std::string> unaimedTokens;  // the road before aiming (kept when aimed)
    // Back to the road before aiming (when the aimed one fails its check).
    void useUnaimed();
    std::string error;                // why no road was found (empty when one was)
    bool ok() const { return error.empty(); }
};

LevelPlan planLevel(const std::vector<double>& beats, double bpm, const std::atomic<bool>* stop = nullptr);

}  // namespace import
