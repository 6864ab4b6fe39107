#include "import/LevelPlan.h"

#include <algorithm>
#include <cmath>
#include <optional>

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
// Given the song's eighths, a bend due waits up to a few straights for a place whose release falls
// on one; `onEighths` counts the bends whose release does.
constexpr int kStraightsWaitingForGrid = 4;
constexpr double kGridWalkEarlier = 0.6;
std::vector<double> coinsAroundBends(const std::vector<double>& beats, double everySeconds, const RoadProposerDef& def,
                                     const std::vector<double>& eighths, bool wait, int& onEighths) {
    const double u = road_grid::kUnitsPerSecond, total = u * beats.back();
    const double last = total - u * kWinningStretchSeconds - 2 * road_grid::kStraightLength;
    std::vector<bool> keep(beats.size(), true);
    double d = road_grid::kFirstPieceMusicDistance, lastBend = d;
    int straights = 0, waited = 0;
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
            const double release = (d + road_grid::kCurveMusicDistance + kReleasePastBendEnd) / u;
            const bool onEighth = nearOneOf(eighths, release, def.gridWindowSeconds);
            if (wait && !onEighth && waited < kStraightsWaitingForGrid) {
                ++waited;
                d += road_grid::kStraightLength;
                ++straights;
                continue;
            }
            waited = 0;
            onEighths += onEighth;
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

// Whether the song keeps its tempo: its beats lie on the eighths of the tracked tempo through the
// first one, so that a grid of one period is the song's (a drifting band's is not).
bool steadyTempo(const std::vector<double>& beats, double bpm) {
    RoadProposerDef grid;
    aimAtEighths(grid, bpm, beats.front());
    size_t on = 0;
    for (double t : beats) on += onGrid(t, grid.gridSeconds, grid.gridOriginSeconds, grid.gridWindowSeconds);
    return static_cast<double>(on) >= kSteadyBeatShare * static_cast<double>(beats.size());
}

// The same coins' road with its bends' releases aimed at the song's eighths, tried from the grid
// kept hardest to the grid only preferred; the first that keeps enough of the bends replaces the
// unaimed road. False only when stopped.
bool aimAtGrid(LevelPlan& plan, RoadProposerDef def, double bpm) {
    aimAtEighths(def, bpm, plan.coins.front());
    for (double share : {def.minOnGridShare, 0.5, 0.0}) {
        def.minOnGridShare = share;
        RoadProposal aimed = proposeRoad(plan.coins, def);
        if (aimed.error == "stopped") return false;
        // Kept only when it beats the walk's own bends on the eighths, and keeps most bends.
        if (!aimed.ok() || aimed.bends < kMinAimedBendShare * plan.unaimedBends || aimed.bendsOnGrid <= plan.walkOnEighths)
            continue;
        plan.unaimedTokens = std::move(plan.tokens);
        plan.tokens = std::move(aimed.tokens);
        plan.layoutText = layoutTextOf(plan.tokens);
        plan.bends = aimed.bends, plan.bendsOnGrid = aimed.bendsOnGrid;
        plan.aimed = true;
        return true;
    }
    return true;
}

// Takes the road found for `coins` and then tries aiming it; false when stopped.
bool keepRoad(LevelPlan& plan, std::vector<double> coins, RoadProposal road, const RoadProposerDef& def, double bpm,
              size_t beats, bool steady) {
    plan.coins = std::move(coins);
    plan.tokens = std::move(road.tokens);
    plan.layoutText = layoutTextOf(plan.tokens);
    plan.coinShare = static_cast<double>(plan.coins.size()) / static_cast<double>(beats);
    plan.bends = plan.unaimedBends = road.bends;
    if (!steady || aimAtGrid(plan, def, bpm)) return true;
    plan.error = "stopped";
    return false;
}

// The road for these coins from the first of three seeds that lays one (or the last refusal);
// `def` keeps the seed it was laid with.
RoadProposal proposeWithSeeds(const std::vector<double>& coins, RoadProposerDef& def) {
    RoadProposal road;
    for (uint32_t seed = 1; seed <= 3; ++seed) {
        def.seed = seed;
        road = proposeRoad(coins, def);
        if (road.ok() || road.error == "stopped") break;
    }
    return road;
}

}  // namespace

std::vector<double> eighthsOf(const std::vector<double>& beats, double bpm) {
    std::vector<double> out;
    const double period = 60.0 / bpm;
    for (size_t i = 0; i + 1 < beats.size(); ++i) {
        const double gap = beats[i + 1] - beats[i];
        const int parts = 2 * std::max(1, static_cast<int>(std::lround(gap / period)));
        for (int k = 0; k < parts; ++k) out.push_back(beats[i] + gap * k / parts);
    }
    if (!beats.empty()) out.push_back(beats.back());
    return out;
}

bool nearOneOf(const std::vector<double>& sorted, double t, double window) {
    const auto it = std::lower_bound(sorted.begin(), sorted.end(), t);
    return (it != sorted.end() && *it - t <= window) || (it != sorted.begin() && t - *std::prev(it) <= window);
}

void LevelPlan::useUnaimed() {
    if (!aimed) return;
    tokens = std::move(unaimedTokens);
    unaimedTokens.clear();
    layoutText = layoutTextOf(tokens);
    bends = unaimedBends, bendsOnGrid = 0;
    aimed = false;
}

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
    // The walk's coins and road, with its bends waiting for the song's eighths or not; none when
    // its coins are too few or the proposer finds no road (or was stopped: plan.error says).
    const bool steady = steadyTempo(beats, bpm);
    const std::vector<double> eighths = eighthsOf(beats, bpm);
    auto walk = [&](double every, bool toGrid) -> std::optional<LevelPlan> {
        int walkOnEighths = 0;
        // A bend that waits for an eighth comes due sooner, so that the road turns about as often.
        std::vector<double> coins =
            coinsAroundBends(beats, toGrid ? kGridWalkEarlier * every : every, walked, eighths, toGrid, walkOnEighths);
        if (static_cast<double>(coins.size()) < kMinCoinShare * static_cast<double>(beats.size())) return std::nullopt;
        RoadProposal road = proposeWithSeeds(coins, walked);
        if (road.error == "stopped") {
            plan.error = road.error;
            return std::nullopt;
        }
        if (!road.ok()) {
            lastError = road.error;
            return std::nullopt;
        }
        LevelPlan p = plan;
        p.speedups = false;
        p.walkOnEighths = walkOnEighths;
        if (!keepRoad(p, std::move(coins), std::move(road), walked, bpm, beats.size(), steady)) plan.error = p.error;
        return p;
    };
    for (double every : {bpm >= 140 ? 2.5 : bpm >= 100 ? 3.5 : 4.5, 6.0}) {
        std::optional<LevelPlan> plain = walk(every, false);
        if (plan.error == "stopped") return plan;
        if (!plain) continue;
        // Bends that wait for the song's eighths, which follow its tempo where it drifts; waiting
        // costs bends, so that road is kept while it keeps most of them.
        std::optional<LevelPlan> gridded = walk(every, true);
        if (plan.error == "stopped") return plan;
        if (gridded && gridded->walkOnEighths > plain->walkOnEighths && gridded->bends >= kMinAimedBendShare * plain->bends)
            return *gridded;
        return *plain;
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
            RoadProposal road = proposeWithSeeds(coins, def);
            if (road.error == "stopped") {
                plan.error = road.error;
                return plan;
            }
            if (!road.ok()) {
                lastError = road.error;
                continue;
            }
            plan.phrase = phrase, plan.dropped = dropped;
            keepRoad(plan, std::move(coins), std::move(road), def, bpm, beats.size(), steady);
            return plan;
        }
    }
    plan.error = "the road proposer found no road for its beats (" + lastError + ")";
    return plan;
}

}  // namespace import
