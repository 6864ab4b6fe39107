#include "RoadGenerator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <stdexcept>

#include "track/RoadGrid.h"

namespace roadgen {
namespace {

using namespace road_grid;  // the builder's grid: its start, piece sizes and music distances

// Pieces of different tokens keep at least twice this apart, so that no wall, coin or anchor of
// one part of the road reaches the car on another.
constexpr float kClearance = 0.75f;

struct Box {
    float x0, y0, x1, y1;
    int token;
    bool overlaps(const Box& o, float grow) const {
        return x0 - grow < o.x1 + grow && o.x0 - grow < x1 + grow && y0 - grow < o.y1 + grow && o.y0 - grow < y1 + grow;
    }
};

struct Dir {
    int i = 0;  // 0 up, 1 right, 2 down, 3 left
    float dx() const { return i == 1 ? 1.0f : i == 3 ? -1.0f : 0.0f; }
    float dy() const { return i == 0 ? 1.0f : i == 2 ? -1.0f : 0.0f; }
    Dir turned(bool right) const { return Dir{(i + (right ? 1 : 3)) % 4}; }
};

// The road laid so far: where it ends, which way, at which music distance, and what it covers.
struct Layout {
    float x = 0, y = kFirstPieceY, musicDist = kFirstPieceMusicDistance;
    Dir dir;
    std::vector<Box> boxes;
    std::vector<std::string> tokens;
    int starsPlaced = 0;
    // Music distance up to which coin pieces have been laid: a beat below it has been placed or
    // skipped by the builder.
    float coinCovered = kFirstPieceMusicDistance;
};

class Builder {
public:
    explicit Builder(Layout& l) : l_(l) {}

    bool straight(int token, float musicLen) {
        float cx = l_.x + l_.dir.dx() * 3, cy = l_.y + l_.dir.dy() * 3;
        float hx = l_.dir.dx() != 0 ? 3 : kRoadHalfWidth, hy = l_.dir.dy() != 0 ? 3 : kRoadHalfWidth;
        if (!place({cx - hx, cy - hy, cx + hx, cy + hy, token})) return false;
        l_.x = cx + l_.dir.dx() * 3;
        l_.y = cy + l_.dir.dy() * 3;
        l_.musicDist += musicLen;
        if (musicLen > 0) l_.coinCovered = l_.musicDist;
        return true;
    }
    bool bend(int token, bool right) {
        float cx = l_.x + l_.dir.dx() * kHalfCurve, cy = l_.y + l_.dir.dy() * kHalfCurve;
        if (!place({cx - kHalfCurve, cy - kHalfCurve, cx + kHalfCurve, cy + kHalfCurve, token})) return false;
        l_.dir = l_.dir.turned(right);
        l_.x = cx + l_.dir.dx() * kHalfCurve;
        l_.y = cy + l_.dir.dy() * kHalfCurve;
        l_.musicDist += kCurveMusicDistance;
        return true;
    }

private:
    bool place(const Box& b) {
        // The two pieces laid last meet this one at a bend's corner or a shared end.
        const size_t n = l_.boxes.size();
        for (size_t k = 0; k + 2 < n; ++k) {
            const Box& o = l_.boxes[k];
            // A token's own pieces are authored to fit, also against the token they follow (a
            // loop's last bend passes the corner of the straight before the loop).
            if (o.token == b.token || o.token == b.token - 1) continue;
            if (b.overlaps(o, kClearance)) return false;
        }
        l_.boxes.push_back(b);
        return true;
    }
    Layout& l_;
};

// Lays one token; false when it would run into the road already laid (the layout is then spoiled
// and the caller starts from a copy).
bool layToken(Layout& l, const std::string& t, int speedUpPieces) {
    const int token = static_cast<int>(l.tokens.size());
    Builder b(l);
    bool ok = true;
    if (t == "line") {
        ok = b.straight(token, kStraightLength);
    } else if (t == "left" || t == "right") {
        ok = b.bend(token, t == "right");
    } else if (t == "lOpsitive" || t == "rOpsitive") {
        bool right = t == "rOpsitive";
        ok = b.bend(token, right) && b.bend(token, right);
    } else if (t == "rCircle" || t == "lCircle") {
        bool right = t == "lCircle";
        ok = b.straight(token, kStraightLength) && b.bend(token, right) && b.bend(token, right) && b.bend(token, right) &&
             b.straight(token, kStraightLength);
    } else if (t == "speedup") {
        for (int k = 0; k < speedUpPieces && ok; ++k) ok = b.straight(token, k == speedUpPieces - 1 ? kStraightLength : 2.0f);
    } else if (t == "star") {
        ++l.starsPlaced;
    }
    if (ok) l.tokens.push_back(t);
    return ok;
}

std::vector<float> makeBeats(std::mt19937& rng, float bpm, int count) {
    const double eighth = 30.0 / bpm;
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<float> beats;
    // The first coin straight starts at song time 12.083 / 7 s; start the song's beats a little later.
    double t = 2.0 + eighth * std::floor(u(rng) * 4);
    while (static_cast<int>(beats.size()) < count) {
        double r = u(rng);
        if (r < 0.07) {
            t += eighth * (2 + std::floor(u(rng) * 5));  // a rest of 2 to 6 eighths
            continue;
        }
        if (r < 0.80) beats.push_back(static_cast<float>(t));
        t += eighth;
    }
    return beats;
}

std::string pick(std::mt19937& rng, const std::vector<std::pair<const char*, int>>& weighted) {
    int total = 0;
    for (auto& w : weighted) total += w.second;
    int r = std::uniform_int_distribution<int>(0, total - 1)(rng);
    for (auto& w : weighted) {
        if (r < w.second) return w.first;
        r -= w.second;
    }
    return weighted.back().first;
}

bool isTurn(const std::string& t) { return t != "line" && t != "star" && t != "speedup" && t != "gate"; }

// Lays tokens until the coin pieces cover the last beat; stars at about a third, two thirds and
// just before the end. Returns false when the walk runs into itself.
bool layRoad(std::mt19937& rng, Layout& l, float lastBeatDist, int speedUpPieces) {
    const float span = lastBeatDist - kFirstPieceMusicDistance;
    bool lastWasTurn = true;  // the opening stretch: start with a straight
    // Snapshots before each token, to back out of a dead end.
    std::vector<std::pair<Layout, bool>> history;
    int guard = 0, backtracks = 0;
    while (l.coinCovered <= lastBeatDist) {
        if (++guard > 4000) return false;
        history.emplace_back(l, lastWasTurn);
        float done = (l.musicDist - kFirstPieceMusicDistance) / span;
        if (l.starsPlaced < 2 && done > (l.starsPlaced + 1) * 0.33f) layToken(l, "star", speedUpPieces);
        // The winning star goes down before the piece that takes the last beat.
        if (l.starsPlaced == 2 && lastBeatDist - l.musicDist < 20) layToken(l, "star", speedUpPieces);
        if (lastBeatDist - l.coinCovered < 8 && l.starsPlaced < 3) layToken(l, "star", speedUpPieces);

        // The token drawn first, then the others in random order: the first that fits is laid.
        std::vector<std::string> order;
        if (lastWasTurn || l.starsPlaced == 3) {
            // After a bend a straight; near the end only straights, so the last star and the
            // last beat meet on road.
            order = {"line"};
        } else {
            order = {pick(rng, {{"line", 6}, {"left", 5}, {"right", 5}, {"lOpsitive", 2}, {"rOpsitive", 2},
                                {"lCircle", 2}, {"rCircle", 2}, {"speedup", 2}, {"gate", 1}})};
            std::vector<std::string> rest{"left", "right", "line", "lOpsitive", "rOpsitive", "speedup", "lCircle", "rCircle"};
            std::shuffle(rest.begin(), rest.end(), rng);
            order.insert(order.end(), rest.begin(), rest.end());
        }
        std::string t;
        for (const std::string& candidate : order) {
            Layout before = l;
            if (layToken(l, candidate, speedUpPieces)) {
                t = candidate;
                break;
            }
            l = before;
        }
        if (t.empty()) {
            // Boxed in: go back a few tokens and walk on differently.
            if (++backtracks > 300) return false;
            size_t back = std::min(history.size(), static_cast<size_t>(2 + rng() % 7));
            l = history[history.size() - back].first;
            lastWasTurn = history[history.size() - back].second;
            history.resize(history.size() - back);
            continue;
        }
        lastWasTurn = isTurn(t) || t == "speedup";
    }
    if (l.starsPlaced < 3) return false;
    // The builder's finish: a straight, the finish line, two straights.
    Builder b(l);
    const int token = static_cast<int>(l.tokens.size());
    for (int k = 0; k < 4; ++k)
        if (!b.straight(token, 0)) return false;
    return true;
}

}  // namespace

int beatLimit(int level) {
    if (level < 1 || level > static_cast<int>(kBeatLimits.size())) throw std::out_of_range("no beat limit for that level");
    return kBeatLimits[static_cast<size_t>(level - 1)];
}

std::string tempoBand(float bpm) {
    if (bpm < 120) return "96-119";
    if (bpm < 144) return "120-143";
    if (bpm < 168) return "144-167";
    return "168-180";
}

GeneratedRoad generateRoad(const RoadParams& params) {
    GeneratedRoad road;
    road.params = params;
    char name[64];
    std::snprintf(name, sizeof name, "r%u-L%d-%.0fbpm", params.seed, params.level, params.bpm);
    road.name = name;
    std::mt19937 rng(params.seed);
    const int count = params.beats > 0 ? params.beats : beatLimit(params.level);
    road.beats = makeBeats(rng, params.bpm, count);
    const float lastBeatDist = road.beats.back() * kUnitsPerSecond;
    for (int attempt = 0; attempt < 500; ++attempt) {
        Layout l;
        l.boxes.push_back({-kRoadHalfWidth, kFirstPieceY - kFirstPieceMusicDistance, kRoadHalfWidth, kFirstPieceY, -1});
        if (!layRoad(rng, l, lastBeatDist, params.speedUpPieces)) continue;
        road.tokens = l.tokens;
        for (size_t i = 0; i < road.tokens.size(); ++i) road.layout += (i ? ", " : "") + road.tokens[i];
        return road;
    }
    throw std::runtime_error("no road without overlaps for " + road.name);
}

std::vector<GeneratedRoad> generateRoads(int count, uint32_t seed) {
    std::vector<GeneratedRoad> out;
    for (int k = 0; k < count; ++k) {
        RoadParams params;
        params.seed = seed + static_cast<uint32_t>(k);
        params.bpm = count > 1 ? 96.0f + 84.0f * static_cast<float>(k) / static_cast<float>(count - 1) : 150.0f;
        params.bpm = std::round(params.bpm);
        params.level = 1 + (k * 5) % 12;  // every level, in a shuffled order against the tempos
        out.push_back(generateRoad(params));
    }
    return out;
}

}  // namespace roadgen
