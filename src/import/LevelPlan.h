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

struct LevelPlan {
    std::vector<double> coins;        // song seconds, ascending
    std::vector<std::string> tokens;  // the layout
    std::string layoutText;
    double coinShare = 0;             // coins / tracked beats
    int phrase = 0, dropped = 0;      // the pattern: `dropped` coinless beats closing every `phrase`
    bool gentle = false, speedups = false;
    std::string error;                // why no road was found (empty when one was)
    bool ok() const { return error.empty(); }
};

LevelPlan planLevel(const std::vector<double>& beats, double bpm, const std::atomic<bool>* stop = nullptr);

}  // namespace import
