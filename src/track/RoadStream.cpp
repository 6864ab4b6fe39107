#include "track/RoadStream.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "common/WorldInstance.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/World.h"
#include "track/Curve.h"
#include "track/LevelWays.h"
#include "track/RoadBuilder.h"
#include "track/RoadFootprint.h"
#include "track/RoadGrid.h"
#include "track/RoadProposer.h"
#include "track/TrackSeams.h"
#include "track/Way.h"
#include "track/WayGeometry.h"
#include "track/WayRules.h"

using engine::Transform;
using engine::Vector2;

namespace {

constexpr float kStraight = road_grid::kStraightLength;
constexpr float kOpening = road_grid::kFirstPieceMusicDistance;
// Only the road near a song's start and end can meet road still standing: what lies further in
// is laid after the song before has been taken away, or taken away before the next is laid.
constexpr float kNearEnds = 7 * 30;
constexpr int kTries = 12;
const std::string kLine = "line";

using Box = RoadFootprint;

struct Placed {
    Box box;
    float dist = 0;  // the song's music distance after it
};

// A song's road as the builder would lay it from `at` travelling `direction`, the join after it
// included: the same tokens, distances and end rule (the last beat placed ends it), without
// making anything.
struct Footprint {
    std::vector<Placed> pieces;
    std::vector<Placed> join;
};

// The next token of a song's road: its own, then plain straights while beats are left; none once
// every beat is placed.
const std::string* nextToken(const std::vector<std::string>& tokens, size_t& next, size_t coinIndex, size_t beats) {
    if (coinIndex >= beats) return nullptr;
    if (next < tokens.size()) return &tokens[next++];
    return &kLine;
}

// Straights of the join after a song that ended at music distance `endDist` with its last beat
// at `lastBeat`: at least three (the next song's start lies 12.083 before the end, on the join),
// more while the gap would be shorter than kMinGapSeconds.
int joinStraights(float endDist, float lastBeat) {
    const float needed = road_grid::kUnitsPerSecond * (lastBeat + RoadStream::kMinGapSeconds) + kOpening - endDist;
    return std::max(3, static_cast<int>(std::ceil(needed / kStraight)));
}

Footprint footprintOf(const std::vector<std::string>& tokens, const std::vector<MusicTimeLine>& beats, Vector2 pos,
                      Vector2 dir, int speedUpPieces) {
    Footprint out;
    float dist = kOpening;
    size_t coin = 0, next = 0;
    std::vector<way::CoinPlace> ignored;
    auto straight = [&](float length, float spacing, bool coins) {
        const Vector2 start = pos;
        const Vector2 centre = pos + dir * (kStraight / 2);
        pos = centre + dir * (kStraight / 2);
        if (coins) coin = way::placeCoins(beats, coin, dist, length, start, dir, spacing, ignored);
        ignored.clear();
        dist += length;
        out.pieces.push_back({Box::straight(centre, way::isHorizontal(dir)), dist});
    };
    auto curve = [&](Vector2 turn) {
        const Vector2 centre = pos + dir * road_grid::kHalfCurve;
        if (way::CurveTurn t = way::curveTurn(turn, dir); t.known) dir = t.direction;
        pos = centre + dir * road_grid::kHalfCurve;
        out.pieces.push_back({Box::bend(centre), dist});
    };
    while (const std::string* token = nextToken(tokens, next, coin, beats.size())) {
        const std::string& t = *token;
        if (t == "line") {
            straight(kStraight, 1, true);
        } else if (t == "left" || t == "right") {
            curve(t == "left" ? way::kLeft : way::kRight);
            dist += road_grid::kCurveMusicDistance;
        } else if (t == "lOpsitive" || t == "rOpsitive") {
            const Vector2 turn = t == "lOpsitive" ? way::kLeft : way::kRight;
            curve(turn);
            curve(turn);
            dist += 2 * road_grid::kCurveMusicDistance;
        } else if (t == "rCircle" || t == "lCircle") {
            const Vector2 turn = t == "rCircle" ? way::kLeft : way::kRight;
            straight(kStraight, 1, true);
            for (int k = 0; k < 3; ++k) curve(turn);
            dist += way::kLoopBendsDistance;
            straight(kStraight, 1, true);
        } else if (t == "speedup") {
            for (int k = 0; k < speedUpPieces; ++k) {
                const bool last = k == speedUpPieces - 1;
                straight(last ? kStraight : 2.0f, last ? 1.0f : 3.0f, true);
            }
        }
    }
    const int joins = joinStraights(dist, beats.empty() ? 0 : beats.back().timeline);
    for (int k = 0; k < joins; ++k) {
        const Vector2 centre = pos + dir * (kStraight / 2);
        pos = centre + dir * (kStraight / 2);
        dist += kStraight;
        out.join.push_back({Box::straight(centre, way::isHorizontal(dir)), dist});
    }
    return out;
}

std::string mirrored(const std::string& t) {
    if (t == "left") return "right";
    if (t == "right") return "left";
    if (t == "lOpsitive") return "rOpsitive";
    if (t == "rOpsitive") return "lOpsitive";
    if (t == "lCircle") return "rCircle";
    if (t == "rCircle") return "lCircle";
    return t;
}

int overlapsWith(const std::vector<Placed>& a, const std::vector<Box>& b) {
    int n = 0;
    for (const Placed& p : a)
        for (const Box& q : b)
            if (p.box.overlaps(q)) ++n;
    return n;
}


}  // namespace

RoadStream* RoadStream::of(const engine::World& world) { return WorldInstance<RoadStream>::in(world); }

void RoadStream::onCreate() { WorldInstance<RoadStream>::serve(gameObject().world(), this); }

void RoadStream::onDestroy() { WorldInstance<RoadStream>::release(gameObject().world(), this); }

int RoadStream::Begin(RoadBuilder& builder, int songs, uint64_t seed) {
    builder_ = &builder;
    music_ = builder.musicData;
    seed_ = seed;
    playlist_ = std::make_unique<EndlessPlaylist>(songs, seed);
    builder.streamed = true;
    prepareSong(0, Vector2{0, road_grid::kFirstPieceY}, way::kUp, 0);
    if (songs_.empty()) return 0;
    // The road the car sees from its start.
    while (laid_.empty() || laid_.back().runDist < kLayAhead)
        if (!layMore()) break;
    return songs_.front()->level;
}

int RoadStream::songLevel(int n) { return playlist_ ? playlist_->level(n) : 0; }

double RoadStream::runSeconds(double songTime) const {
    if (songs_.empty()) return songTime;
    // The songs before, to the microsecond: a move recorded on the run's time to the microsecond
    // then comes back to the same song time.
    const double before = static_cast<double>(songs_[static_cast<size_t>(playing_)]->runBase) / road_grid::kUnitsPerSecond;
    return std::round(before * 1e6) / 1e6 + songTime;
}

int RoadStream::beatsPassed(double songTime) const {
    int n = 0;
    for (int k = 0; k < playing_ && k < static_cast<int>(songs_.size()); ++k) n += songs_[static_cast<size_t>(k)]->beatCount;
    if (playing_ < static_cast<int>(songs_.size()))
        for (const MusicTimeLine& b : songs_[static_cast<size_t>(playing_)]->beats)
            if (b.timeline <= songTime) ++n;
    return n;
}

void RoadStream::prepareSong(int n, Vector2 at, Vector2 direction, float runBase) {
    const int level = playlist_ ? playlist_->level(n) : 0;
    MusicData* entry = music_ ? music_->forLevel(level) : nullptr;
    if (!entry || entry->musicTimeLines.empty()) {
        engine::log::error("endless: song " + std::to_string(n) + " (level " + std::to_string(level) +
                           ") has no beats; the road ends here");
        return;
    }
    auto song = std::make_unique<Song>();
    song->level = level;
    song->beats = entry->musicTimeLines;
    song->beatCount = static_cast<int>(song->beats.size());
    song->runBase = runBase;
    song->origin = at - direction * kOpening;
    song->direction = direction;
    song->originPiece = removed_ + laid_.size() - (laid_.empty() ? 0 : 3);

    std::vector<double> seconds;
    seconds.reserve(song->beats.size());
    for (const MusicTimeLine& b : song->beats) seconds.push_back(b.timeline);
    std::vector<Box> standing;
    for (const Laid& l : laid_)
        if (Transform* t = l.piece.get())
            if (auto box = RoadFootprint::of(*t)) standing.push_back(*box);
    const int speedUps = builder_->roadTemplates ? builder_->roadTemplates->speedUpWaysNumber : 3;

    // The first road that keeps clear of the road standing (near its start) and of its own join
    // (near its end); else the one that meets least.
    int bestMeets = -1;
    for (int t = 0; t < kTries && bestMeets != 0; ++t) {
        RoadProposerDef def;
        // Quarter bends and half turns: of the fuller roads (loop turns, speed-ups) some are ones
        // the car cannot be driven through.
        def.gentle = true;
        def.seed = static_cast<uint32_t>(seed_ ^ (seed_ >> 32)) + static_cast<uint32_t>(n * 7919 + t / 2);
        RoadProposal proposal = proposeRoad(seconds, def);
        if (!proposal.ok()) continue;
        if (t % 2) std::transform(proposal.tokens.begin(), proposal.tokens.end(), proposal.tokens.begin(), mirrored);
        Footprint f = footprintOf(proposal.tokens, song->beats, at, direction, speedUps);
        const float end = f.pieces.empty() ? kOpening : f.pieces.back().dist;
        std::vector<Placed> nearStart, nearEnd;
        std::vector<Box> ownEnd;
        for (size_t i = 0; i < f.pieces.size(); ++i) {
            if (f.pieces[i].dist < kNearEnds) nearStart.push_back(f.pieces[i]);
            // The join's own first straight meets the last piece at an edge only.
            if (f.pieces[i].dist > end - kNearEnds && i + 1 < f.pieces.size()) ownEnd.push_back(f.pieces[i].box);
        }
        const int meets = overlapsWith(nearStart, standing) + overlapsWith(f.join, standing) + overlapsWith(f.join, ownEnd);
        if (bestMeets < 0 || meets < bestMeets) {
            bestMeets = meets;
            song->tokens = std::move(proposal.tokens);
            if (t > 0 && meets == 0) ++retried_;
        }
    }
    if (bestMeets < 0) {
        engine::log::warning("endless: no road proposed for level " + std::to_string(level) + ": it is laid straight");
    } else if (bestMeets > 0) {
        ++crowded_;
        engine::log::warning("endless: the road of level " + std::to_string(level) + " meets road still standing (" +
                             std::to_string(bestMeets) + " pieces)");
    }

    engine::log::info("endless: song " + std::to_string(n + 1) + " is level " + std::to_string(level) + ", its road: " +
                      layoutTextOf(song->tokens));
    RoadBuilder& b = *builder_;
    b.song = n;
    b.level = level;
    b.currentPos = at;
    b.direction = direction;
    b.musicDist = kOpening;
    b.coinIndex = 0;
    b.flags.clear();
    b.totalDistance = road_grid::kUnitsPerSecond * song->beats.back().timeline;
    songs_.push_back(std::move(song));
    laying_ = n;
    b.timeLines = &current().beats;
}

bool RoadStream::layMore() {
    if (songs_.empty() || !builder_ || !builder_->parentGo) return false;
    Song& s = current();
    Transform& root = builder_->parentGo->transform();
    const int before = root.childCount();
    if (const std::string* token = nextToken(s.tokens, s.nextToken, static_cast<size_t>(builder_->coinIndex), s.beats.size())) {
        builder_->LayToken(*token, &root);
        noteLaid(before);
        return true;
    }
    const size_t songsBefore = songs_.size();
    layJoin();
    return songs_.size() > songsBefore;
}

void RoadStream::layJoin() {
    RoadBuilder& b = *builder_;
    Song& s = current();
    Transform& root = b.parentGo->transform();
    const int joins = joinStraights(b.musicDist, s.beats.back().timeline);
    for (int k = 0; k < joins; ++k) {
        const int before = root.childCount();
        b.CreateStraight(&root);
        b.musicDist += kStraight;
        noteLaid(before);
    }
    prepareSong(laying_ + 1, b.currentPos, b.direction, s.runBase + b.musicDist - kOpening);
}

void RoadStream::noteLaid(int childrenBefore) {
    Transform& root = builder_->parentGo->transform();
    const float runDist = current().runBase + builder_->musicDist;
    for (int i = childrenBefore; i < root.childCount(); ++i) {
        laid_.push_back({engine::Ref<Transform>(root.child(i)), runDist});
        ++laidTotal_;
    }
    if (auto* ways = builder_->levelWays.get()) ++ways->revision;
}

void RoadStream::followCar() {
    if (!car_) {
        auto cars = world().findGameObjectsWithTag("Player");
        if (cars.empty()) return;
        car_ = engine::Ref<Transform>(&cars.front()->transform());
    }
    const Vector2 at = car_->position().xy();
    // Forward only, a few pieces at a time: where the road crosses itself (a loop turn) the car
    // is on the later piece.
    size_t best = carAt_;
    float bestD = 1e30f;
    for (size_t i = std::max(carAt_, removed_); i < removed_ + laid_.size() && i < carAt_ + 10; ++i) {
        Transform* t = laid_[i - removed_].piece.get();
        if (!t) continue;
        const float d = (t->position().xy() - at).sqrMagnitude();
        if (d < bestD) {
            bestD = d;
            best = i;
        }
    }
    carAt_ = std::max(carAt_, best);
}

void RoadStream::startSongsReached() {
    const size_t next = static_cast<size_t>(playing_) + 1;
    if (!car_ || next >= songs_.size()) return;
    const Song& s = *songs_[next];
    auto& seams = TrackSeams::of(gameObject().world());
    // The next song's start in the time of the one playing: it takes over when that song's clock
    // gets there, so the gap is the song's own and the start does not hang on where the car
    // happens to stand within a frame. A song whose clip ends first hands over where the car is.
    const double startsAt = (s.runBase - songs_[next - 1]->runBase) / road_grid::kUnitsPerSecond;
    double from = 0;
    if (const std::optional<double> clock = seams.songClock ? seams.songClock() : std::nullopt) {
        if (*clock < startsAt || carAt_ + 3 < s.originPiece) return;
        from = *clock - startsAt;
    } else {
        if (carAt_ < s.originPiece) return;
        const float past = Vector2::dot(car_->position().xy() - s.origin, s.direction);
        if (past < 0) return;
        from = past / road_grid::kUnitsPerSecond;
    }
    playing_ = static_cast<int>(next);
    if (auto* ways = builder_->levelWays.get()) ways->songPlaying = playing_;
    // The songs played keep nothing.
    Song& done = *songs_[next - 1];
    if (static_cast<int>(next - 1) != laying_) {
        done.beats = {};
        done.tokens = {};
    }
    engine::log::info("endless: song " + std::to_string(playing_ + 1) + " (level " + std::to_string(s.level) + ")");
    if (seams.nextSong) seams.nextSong(s.level, static_cast<float>(from));
}

void RoadStream::trimBehind() {
    if (laid_.empty() || carAt_ < removed_) return;
    const float carRun = laid_[carAt_ - removed_].runDist;
    int taken = 0;
    while (!laid_.empty() && removed_ + 2 < carAt_ && laid_.front().runDist < carRun - kKeepBehind) {
        if (Transform* t = laid_.front().piece.get()) {
            t->setParent(nullptr);
            world().destroy(t->gameObject());
        }
        laid_.pop_front();
        ++removed_;
        ++taken;
    }
    if (taken == 0) return;
    removedTotal_ += taken;
    if (auto* ways = builder_->levelWays.get()) ++ways->revision;
    auto& seams = TrackSeams::of(gameObject().world());
    if (seams.roadTrimmed) seams.roadTrimmed(taken);
}

void RoadStream::onUpdate() {
    if (!builder_ || songs_.empty()) return;
    followCar();
    startSongsReached();
    const size_t removedBefore = removed_;
    trimBehind();
    // Laid and taken away in different frames: the piece index follows the road by its count.
    if (removed_ != removedBefore) return;
    const float carRun = laid_.empty() || carAt_ < removed_ ? 0 : laid_[carAt_ - removed_].runDist;
    for (int k = 0; k < 4 && (laid_.empty() || laid_.back().runDist < carRun + kLayAhead); ++k)
        if (!layMore()) break;
}
