// The road proposer's search: a depth-first walk over the layout tokens, each tried against the
// song's beats and the ground already laid, in an order the seed varies. Aimed at a grid, a beam
// of roads moves on side by side instead, and the best of them at the end is kept.
#include "track/RoadProposer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

#include "track/RoadGrid.h"

namespace {

using namespace road_grid;  // the builder's grid

struct Vec {
    double x = 0, y = 0;
    Vec operator+(Vec o) const { return {x + o.x, y + o.y}; }
    Vec operator-(Vec o) const { return {x - o.x, y - o.y}; }
    Vec operator*(double k) const { return {x * k, y * k}; }
};
Vec turned(Vec dir, bool left) { return left ? Vec{-dir.y, dir.x} : Vec{dir.y, -dir.x}; }

// The builder's constants beyond the grid.
constexpr double kSearchRadius = 3.2, kSpeedFactorDist = 2;
constexpr int kSpeedUpPieces = 3;
// kReleasePastBendEnd was measured over the 266 anchored bends of the twelve levels' autopilot
// runs, 0.017 +- 0.005 road units, the same for quarter bends, half turns and loop turns.
constexpr double kGridShortfallCost = 4;
constexpr size_t kBeamRoundsKept = 8;
constexpr std::array<double, 3> kFlagThresholds{0.3, 0.7, 0.9};

struct Box {
    double x0, y0, x1, y1;
    bool overlaps(const Box& o) const {
        const double s = 0.01;
        return x0 + s < o.x1 && o.x0 + s < x1 && y0 + s < o.y1 && o.y0 + s < y1;
    }
};
Box straightBox(Vec centre, Vec dir) {
    double hw = dir.x != 0 ? kStraightLength / 2 : kRoadHalfWidth, hh = dir.x != 0 ? kRoadHalfWidth : kStraightLength / 2;
    return {centre.x - hw, centre.y - hh, centre.x + hw, centre.y + hh};
}
Box curveBox(Vec centre) { return {centre.x - kHalfCurve, centre.y - kHalfCurve, centre.x + kHalfCurve, centre.y + kHalfCurve}; }

struct Piece {
    Box box;
    int crossesWith = -1;  // a loop's last straight may cross its first
};

struct State {
    double dist = kFirstPieceMusicDistance;
    Vec pos{0, kFirstPieceY}, dir{0, 1};
    std::vector<Piece> pieces;
    std::vector<Vec> anchors;
    std::vector<std::string> tokens;
    int straightsSinceTurn = 9;
    int stars = 0;
    int releases = 0, releasesOnGrid = 0;  // the anchored bends laid, and those aimed on the grid
    bool lastWasBend = false;
};

class Planner {
public:
    Planner(std::vector<double> beats, const RoadProposerDef& o) : beats_(std::move(beats)), o_(o) {
        total_ = beats_.back();
    }

    RoadProposal plan() {
        State s;
        if (o_.gridSeconds > 0) {
            if (beamSearch()) return found();
            if (stopped_) return {{}, "stopped"};
            // No road of the beam reached the end: the road unaimed, with a search of its own.
            nodes_ = 0;
        }
        if (search(s)) return found();
        if (stopped_) return {{}, "stopped"};
        char why[160];
        std::snprintf(why, sizeof why, "searched %ld roads; the furthest reached music distance %.1f of %.1f", nodes_,
                      deepest_, total_);
        return {{}, why};
    }

private:
    RoadProposal found() const {
        RoadProposal p;
        p.tokens = best_.tokens;
        p.bends = best_.releases;
        p.bendsOnGrid = o_.gridSeconds > 0 ? best_.releasesOnGrid : 0;
        return p;
    }
    // Is any beat within (a, b)?
    bool beatIn(double a, double b) const {
        auto it = std::upper_bound(beats_.begin(), beats_.end(), a);
        return it != beats_.end() && *it < b;
    }
    // Is a release at music distance `at` within the window of a grid moment?
    bool releaseOnGrid(double at) const {
        return onGrid(at / kUnitsPerSecond, o_.gridSeconds, o_.gridOriginSeconds, o_.gridWindowSeconds);
    }
    long beatsBefore(double at) const { return std::upper_bound(beats_.begin(), beats_.end(), at) - beats_.begin(); }
    bool boundaryClear(double at) const { return !beatIn(at - 1e-3, at + 1e-3); }
    bool allPlaced(const State& s) const { return s.dist > beats_.back(); }
    // A checkpoint threshold inside (a, b) would land off a coin straight.
    bool thresholdIn(double a, double b) const {
        for (double t : kFlagThresholds)
            if (t * total_ > a - 0.5 && t * total_ < b + 0.5) return true;
        return false;
    }
    uint32_t hash(uint32_t a, uint32_t b) const {
        uint32_t h = o_.seed * 2654435761u ^ a * 2246822519u ^ b * 3266489917u;
        h ^= h >> 15, h *= 2246822519u, h ^= h >> 13;
        return h;
    }

    bool place(State& s, Box b, int crosses = -1) {
        // The opening stretch before the first piece.
        const Box opening{-kRoadHalfWidth, kFirstPieceY - 13.1, kRoadHalfWidth, kFirstPieceY};
        if (!s.pieces.empty() && b.overlaps(opening)) return false;
        for (size_t j = 0; j + 1 < s.pieces.size(); ++j)
            if (static_cast<int>(j) != crosses && b.overlaps(s.pieces[j].box)) return false;
        s.pieces.push_back({b, crosses});
        return true;
    }
    bool straight(State& s, int crosses = -1) {
        Vec c = s.pos + s.dir * 3;
        if (!place(s, straightBox(c, s.dir), crosses)) return false;
        s.pos = c + s.dir * 3;
        return true;
    }
    bool curve(State& s, bool left, bool anchor) {
        Vec c = s.pos + s.dir * kHalfCurve;
        if (!place(s, curveBox(c))) return false;
        Vec nd = turned(s.dir, left);
        if (anchor) {
            Vec pivot = s.pos + nd * kHalfCurve;
            for (Vec a : s.anchors)
                if (std::hypot(a.x - pivot.x, a.y - pivot.y) < kSearchRadius + 0.05) return false;
            s.anchors.push_back(pivot);
        }
        s.dir = nd;
        s.pos = c + nd * kHalfCurve;
        return true;
    }
    // The finish: straight, finish line, straight, straight.
    bool finish(State s) {
        for (int i = 0; i < 4; ++i)
            if (!straight(s)) return false;
        return true;
    }

    // One token applied to a copy of the state; none when the song or the ground forbids it.
    std::optional<State> apply(const State& from, const std::string& t) {
        State s = from;
        const double d = s.dist;
        // Tallies the release of the swing around the anchor of the bend starting at `a`.
        auto tallyRelease = [&](double a) {
            ++s.releases;
            if (o_.gridSeconds > 0) s.releasesOnGrid += releaseOnGrid(a + kCurveMusicDistance + kReleasePastBendEnd);
        };
        auto bendsClear = [&](double a, double span) {
            return !beatIn(a - o_.marginBefore, a + span + o_.marginAfter) && !thresholdIn(a, a + span);
        };
        if (t == "line") {
            if (!boundaryClear(d) || !boundaryClear(d + kStraightLength) || !straight(s)) return std::nullopt;
            s.dist += kStraightLength;
            s.straightsSinceTurn++;
            s.lastWasBend = false;
        } else if (t == "left" || t == "right") {
            if (!bendsClear(d, kCurveMusicDistance) || !curve(s, t == "left", true)) return std::nullopt;
            tallyRelease(d);
            s.dist += kCurveMusicDistance;
        } else if (t == "lOpsitive" || t == "rOpsitive") {
            bool left = t[0] == 'l';
            if (!bendsClear(d, 2 * kCurveMusicDistance) || !curve(s, left, false) || !curve(s, left, true)) return std::nullopt;
            tallyRelease(d + kCurveMusicDistance);
            s.dist += 2 * kCurveMusicDistance;
        } else if (t == "rCircle" || t == "lCircle") {
            bool left = t == "rCircle";
            double b = d + kStraightLength;
            if (!boundaryClear(d) || !bendsClear(b, 3 * kCurveMusicDistance) ||
                !boundaryClear(b + 3 * kCurveMusicDistance + kStraightLength))
                return std::nullopt;
            int first = static_cast<int>(s.pieces.size());
            if (!straight(s) || !curve(s, left, false) || !curve(s, left, false) || !curve(s, left, true) ||
                !straight(s, first))
                return std::nullopt;
            tallyRelease(b + 2 * kCurveMusicDistance);
            s.dist += 2 * kStraightLength + 3 * kCurveMusicDistance;
            // Aimed roads try every kind of turn everywhere and so meet a bend straight out of a
            // loop turn, whose roundabout swing the car had not left (a crash on level 7's song):
            // they keep a straight after it.
            s.straightsSinceTurn = o_.gridSeconds > 0 ? 0 : 1;
            s.lastWasBend = false;
            s.tokens.push_back(t);
            return s;
        } else if (t == "speedup") {
            double span = kSpeedFactorDist * (kSpeedUpPieces - 1) + kStraightLength;
            if (s.lastWasBend || thresholdIn(d, d + span)) return std::nullopt;
            for (int k = 0; k < kSpeedUpPieces; ++k) {
                double at = d + kSpeedFactorDist * k;
                if (!boundaryClear(at) || !straight(s)) return std::nullopt;
            }
            if (!boundaryClear(d + span)) return std::nullopt;
            s.dist += span;
            s.straightsSinceTurn++;
            s.lastWasBend = false;
        }
        if (t != "line" && t != "speedup") {
            s.straightsSinceTurn = 0;
            s.lastWasBend = true;
        }
        s.tokens.push_back(t);
        return s;
    }

    std::vector<std::string> candidates(const State& s) {
        const uint32_t n = static_cast<uint32_t>(s.tokens.size());
        std::vector<std::string> turns;
        const bool opened = beatsBefore(s.dist) >= o_.openingBeats;
        if (opened && s.straightsSinceTurn >= o_.minStraightsBetweenTurns) {
            uint32_t h = hash(n, 1);
            bool leftFirst = (h & 1) != 0;
            // Lean back towards travelling up, so the road winds on rather than curling in.
            if (s.dir.x > 0) leftFirst = true;
            if (s.dir.x < 0) leftFirst = false;
            auto pair = [&](const char* l, const char* r) {
                turns.push_back(leftFirst ? l : r);
                turns.push_back(leftFirst ? r : l);
            };
            std::vector<int> kinds{0, 0, 0, 1};
            if (!o_.gentle) kinds = {0, 0, 1, 2};
            int kind = kinds[(h >> 4) % kinds.size()];
            // Aiming at the grid, every kind the level allows is a way to reach it.
            if (o_.gridSeconds > 0) kind = o_.gentle ? 1 : 2;
            if (kind == 2) pair("rCircle", "lCircle");
            if (kind >= 1) pair(s.dir.y < 0 ? "rOpsitive" : "lOpsitive", s.dir.y < 0 ? "lOpsitive" : "rOpsitive");
            pair("left", "right");
        }
        std::vector<std::string> out = turns;
        // Crowded beats ahead: a speed-up section spreads them out.
        if (!o_.gentle && o_.speedups) {
            auto first = std::upper_bound(beats_.begin(), beats_.end(), s.dist);
            int ahead = 0;
            for (auto it = first; it != beats_.end() && *it < s.dist + 10; ++it) ++ahead;
            if (ahead >= 5) out.insert(out.begin(), "speedup");
        }
        out.push_back("line");
        return out;
    }

    // Calls `take` with each state one token (and the star due before it) leads to, in the
    // candidates' order, until it returns true.
    template <class Take>
    bool forEachChild(const State& s, Take take) {
        for (const auto& t : candidates(s)) {
            auto next = apply(s, t);
            if (!next) continue;
            // Stars: a third of the way, two thirds, and just before the piece with the last beat,
            // so the winning star is read while beats remain.
            State withStar = *next;
            if (withStar.dist > beats_.back() && from3(s)) {
                // The winning star's trigger reaches 1.5 either side of it, and the run ends there:
                // only the last beat may lie beyond it, and no beat close to it.
                if (static_cast<long>(beats_.size()) - beatsBefore(s.dist) > 1 || beatIn(s.dist - 2.2, s.dist + 2.2)) continue;
                State st = s;
                st.tokens.push_back("star");
                st.stars = 3;
                auto again = apply(st, t);
                if (!again) continue;
                withStar = *again;
            } else if (s.stars < 2 && s.dist >= total_ * (s.stars + 1) / 3.0) {
                State st = s;
                st.tokens.push_back("star");
                st.stars++;
                auto again = apply(st, t);
                if (!again) continue;
                withStar = *again;
            }
            if (take(withStar)) return true;
        }
        return false;
    }
    // Another road tried; false when the search must give up.
    bool count() {
        if (++nodes_ > o_.searchLimit) return false;
        if (o_.stop && o_.stop->load(std::memory_order_relaxed)) return stopped_ = true, false;
        return true;
    }
    bool complete(const State& s) { return finish(s) && s.stars == 3; }

    // Depth first: the first road that reaches the end.
    bool search(State& s) {
        if (s.dist > deepest_) deepest_ = s.dist;
        if (!count()) return false;
        if (allPlaced(s)) {
            if (!complete(s)) return false;
            best_ = s;
            return true;
        }
        return forEachChild(s, [this](State& c) { return search(c); });
    }

    // With a grid the first road is rarely the one with most bends on it: a beam of the best
    // roads so far, all moved on together a straight's length of song at a time.
    // Each bend counts, one on the grid twice; releases missing from the share kept on the grid
    // count against four times.
    double score(const State& s) const {
        const double missing = o_.minOnGridShare * s.releases - s.releasesOnGrid;
        return s.releases + s.releasesOnGrid - kGridShortfallCost * std::max(0.0, missing);
    }
    bool beamSearch() {
        std::vector<State> beam{State{}}, done;
        std::vector<std::vector<State>> history;  // the last rounds' beams, oldest first
        for (double until = kFirstPieceMusicDistance; !beam.empty(); until += kStraightLength) {
            std::vector<State> next;
            // Every road of the beam moved on past `until` (or to its end).
            std::vector<State> open = std::move(beam);
            while (!open.empty()) {
                State st = std::move(open.back());
                open.pop_back();
                if (st.dist > deepest_) deepest_ = st.dist;
                if (!count()) return false;
                if (allPlaced(st)) {
                    if (complete(st)) done.push_back(std::move(st));
                } else if (st.dist >= until) {
                    next.push_back(std::move(st));
                } else {
                    forEachChild(st, [&open](State& c) {
                        open.push_back(std::move(c));
                        return false;
                    });
                }
            }
            // One road per place, heading and tally; then the best of them.
            std::stable_sort(next.begin(), next.end(), [this](const State& a, const State& b) { return score(a) > score(b); });
            std::vector<State> kept;
            for (auto& st : next) {
                if (kept.size() >= static_cast<size_t>(o_.beamWidth)) break;
                bool same = false;
                for (const auto& k : kept)
                    same = same || (std::fabs(k.dist - st.dist) < 1e-6 && std::fabs(k.pos.x - st.pos.x) < 1e-6 &&
                                    std::fabs(k.pos.y - st.pos.y) < 1e-6 && k.dir.x == st.dir.x && k.dir.y == st.dir.y &&
                                    k.stars == st.stars && k.releases == st.releases &&
                                    k.releasesOnGrid == st.releasesOnGrid);
                if (!same) kept.push_back(std::move(st));
            }
            if (kept.empty() && done.empty()) {
                // Every road of the beam met a dead end (mostly the winning star's place): the
                // best roads of a few rounds back finished depth first, unaimed from there.
                for (auto back = history.rbegin(); back != history.rend(); ++back)
                    for (auto& st : *back)
                        if (search(st)) return true;
                return false;
            }
            history.push_back(kept);
            if (history.size() > kBeamRoundsKept) history.erase(history.begin());
            beam = std::move(kept);
        }
        if (done.empty()) return false;
        // The best road that keeps the share, else the best there is.
        auto keeps = [this](const State& d) { return d.releasesOnGrid >= o_.minOnGridShare * d.releases; };
        const State* top = &done.front();
        for (const auto& d : done)
            if (std::pair(keeps(d), score(d)) > std::pair(keeps(*top), score(*top))) top = &d;
        best_ = *top;
        return true;
    }

    bool from3(const State& s) const { return s.stars == 2; }

    std::vector<double> beats_;
    RoadProposerDef o_;
    double total_;
    long nodes_ = 0;
    bool stopped_ = false;

public:
    double deepest_ = 0;
    State best_;
};

}  // namespace


RoadProposal proposeRoad(const std::vector<double>& beatSeconds, const RoadProposerDef& def) {
    if (beatSeconds.empty()) return {{}, "no beat times"};
    if (beatSeconds.size() > kMaxProposerBeats)
        return {{}, std::to_string(beatSeconds.size()) + " beat times, more than " + std::to_string(kMaxProposerBeats)};
    std::vector<double> beats;
    beats.reserve(beatSeconds.size());
    for (size_t i = 0; i < beatSeconds.size(); ++i) {
        const double t = beatSeconds[i];
        if (!std::isfinite(t) || t < 0) return {{}, "beat " + std::to_string(i + 1) + " is not a time of the song"};
        if (i > 0 && t < beatSeconds[i - 1]) return {{}, "beat " + std::to_string(i + 1) + " comes before the one ahead of it"};
        beats.push_back(road_grid::kUnitsPerSecond * t);
    }
    return Planner(std::move(beats), def).plan();
}

bool onGrid(double t, double gridSeconds, double originSeconds, double windowSeconds) {
    if (!(gridSeconds > 0)) return false;
    const double phase = std::fmod(std::fabs(t - originSeconds), gridSeconds);
    return std::min(phase, gridSeconds - phase) <= windowSeconds;
}

void aimAtEighths(RoadProposerDef& def, double bpm, double firstBeatSeconds) {
    def.gridSeconds = bpm > 0 ? 30.0 / bpm : 0;
    def.gridOriginSeconds = firstBeatSeconds;
}

std::string layoutTextOf(const std::vector<std::string>& tokens) {
    std::string text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        text += tokens[i];
        text += i + 1 == tokens.size() ? "\n" : (i % 8 == 7 ? ",\n" : ", ");
    }
    return text;
}
