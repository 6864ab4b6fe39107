#include "import/LevelPlan.h"

#include <algorithm>
#include <cmath>

#include "track/RoadGrid.h"
#include "track/RoadProposer.h"

namespace import {
namespace {

// The stretch before the last beat kept clear of coins: the winning star lies there, a straight's
// length (and its trigger's reach) before the last coin.
constexpr double kWinningStretchSeconds = 1.6;

// Coins for a road whose bends fall where the road's own pieces allow: walking the road as the
// proposer lays it (straights of 6, bends of 3.925 music distance from the first piece on), a bend
// goes in every `everySeconds` or so where its stretch lies clear of the checkpoint thresholds, and
// the beats under it give up their coins. The proposer then finds its bends where the gaps are.
std::vector<double> coinsAroundBends(const std::vector<double>& beats, double everySeconds, const RoadProposerDef& def) {
    const double u = road_grid::kUnitsPerSecond, total = u * beats.back();
    const double last = total - u * kWinningStretchSeconds - 2 * road_grid::kStraightLength;
    std::vector<bool> keep(beats.size(), true);
    double d = road_grid::kFirstPieceMusicDistance, lastBend = d;
    int straights = 0;
    auto beatsBefore = [&](double at) { return std::upper_bound(beats.begin(), beats.end(), at / u) - beats.begin(); };
    auto nearThreshold = [&](double a, double b) {
        for (double t : {0.3, 0.7, 0.9})
            if (t * total > a - 0.5 && t * total < b + 0.5) return true;
        return false;
    };
    while (d < last) {
        const double from = d - def.marginBefore, to = d + road_grid::kCurveMusicDistance + def.marginAfter;
        if (d - lastBend >= u * everySeconds && straights >= def.minStraightsBetweenTurns &&
            beatsBefore(d) >= def.openingBeats + 1 && !nearThreshold(d, d + road_grid::kCurveMusicDistance)) {
            for (size_t i = 0; i < beats.size(); ++i)
                if (u * beats[i] > from && u * beats[i] < to) keep[i] = false;
            d += road_grid::kCurveMusicDistance;
            lastBend = d;
            straights = 0;
            continue;
        }
        d += road_grid::kStraightLength;
        ++straights;
    }
    std::vector<double> coins;
    for (size_t i = 0; i < beats.size(); ++i) {
        const bool isLast = i + 1 == beats.size(), beforeLast = beats.back() - beats[i] < kWinningStretchSeconds;
        // A beat that falls on a piece's very edge would stop a straight there: it gives up its coin too.
        if (isLast || (keep[i] && !beforeLast)) coins.push_back(beats[i]);
    }
    return coins;
}

}  // namespace

LevelPlan planLevel(const std::vector<double>& beats, double bpm, const std::atomic<bool>* stop) {
    LevelPlan plan;
    if (beats.size() < 8 || !(bpm > 0)) {
        plan.error = "too few beats (" + std::to_string(beats.size()) + ") for a road";
        return plan;
    }
    const double period = 60.0 / bpm;
    RoadProposerDef def;
    def.gentle = bpm < 90;
    def.speedups = bpm >= 150;
    def.searchLimit = 60000;  // per try; the tries stay within the import's second or two
    def.stop = stop;
    plan.gentle = def.gentle, plan.speedups = def.speedups;
    // A bend with its margins is clear of coins for (margins + its length) of music distance; the
    // gap between two coins must also take up where the road's pieces fall.
    const double bendSeconds = (def.marginBefore + road_grid::kCurveMusicDistance + def.marginAfter) / road_grid::kUnitsPerSecond;
    // A bend every 4 s or so on a fast song, every 6 s on a slow one: in whole bars.
    const int bars = std::max(1, static_cast<int>(std::lround((bpm >= 140 ? 4.0 : 6.0) / period / 4)));
    std::string lastError;
    // First the road's own gaps, a bend every few seconds (oftener on a faster song), then fixed
    // phrases with the last beats of each left without coins.
    // The walk lays straights and bends only: a speed-up's short pieces would move the road off the
    // gaps left for the bends.
    RoadProposerDef walked = def;
    walked.speedups = false;
    for (double every : {bpm >= 140 ? 2.5 : bpm >= 100 ? 3.5 : 4.5, 6.0}) {
        std::vector<double> coins = coinsAroundBends(beats, every, walked);
        if (static_cast<double>(coins.size()) < kMinCoinShare * static_cast<double>(beats.size())) continue;
        RoadProposal road;
        for (uint32_t seed = 1; seed <= 3; ++seed) {
            walked.seed = seed;
            road = proposeRoad(coins, walked);
            if (road.ok() || road.error == "stopped") break;
        }
        if (road.error == "stopped") {
            plan.error = road.error;
            return plan;
        }
        if (!road.ok()) {
            lastError = road.error;
            continue;
        }
        plan.coins = std::move(coins);
        plan.tokens = std::move(road.tokens);
        plan.layoutText = layoutTextOf(plan.tokens);
        plan.coinShare = static_cast<double>(plan.coins.size()) / static_cast<double>(beats.size());
        plan.speedups = false;
        return plan;
    }
    for (double slack : {0.3, 0.55, 0.85}) {
        const int dropped = std::max(1, static_cast<int>(std::ceil((bendSeconds + slack) / period)) - 1);
        for (int phrase : {4 * bars, 8 * bars, 4 * std::max(1, bars / 2)}) {
            const double share = 1.0 - static_cast<double>(dropped) / phrase;
            if (share < kMinCoinShare) continue;
            std::vector<double> coins;
            for (size_t i = 0; i < beats.size(); ++i) {
                const int inPhrase = static_cast<int>(i % static_cast<size_t>(phrase));
                // The opening beats all carry coins: the road starts on straights. The last beat
                // comes after a stretch without coins, where the winning star can lie clear of them.
                const bool last = i + 1 == beats.size(), beforeLast = beats.back() - beats[i] < kWinningStretchSeconds;
                if (last || (!beforeLast && (i < static_cast<size_t>(phrase) || inPhrase < phrase - dropped)))
                    coins.push_back(beats[i]);
            }
            RoadProposal road;
            for (uint32_t seed = 1; seed <= 3; ++seed) {
                def.seed = seed;
                road = proposeRoad(coins, def);
                if (road.ok() || road.error == "stopped") break;
            }
            if (road.error == "stopped") {
                plan.error = road.error;
                return plan;
            }
            if (!road.ok()) {
                lastError = road.error;
                continue;
            }
            plan.coins = std::move(coins);
            plan.tokens = std::move(road.tokens);
            plan.layoutText = layoutTextOf(plan.tokens);
            plan.coinShare = static_cast<double>(plan.coins.size()) / static_cast<double>(beats.size());
            plan.phrase = phrase, plan.dropped = dropped;
            return plan;
        }
    }
    plan.error = "the road proposer found no road for its beats (" + lastError + ")";
    return plan;
}

}  // namespace import
