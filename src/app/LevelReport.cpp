/*
 * Measures a level's road, has the autopilot play it, and lists what is wrong with it. reportRoad
 * builds the road in a short-lived World, checkRoad measures its pieces there, runLevel then plays
 * the same road, and judge turns the collected figures into sentences. If the build fails,
 * measuring and playing are skipped and judge says only that. The two public functions differ in
 * where the beats, the layout and the store come from.
 */
#include "app/LevelReport.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "car/PlayerMovement.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "scenes/LevelRoad.h"
#include "scenes/RoadTemplates.h"
#include "track/CheckPoint.h"
#include "track/CircleWay.h"
#include "track/Coin.h"
#include "track/Curve.h"
#include "track/DriftPoint.h"
#include "track/FinishLine.h"
#include "track/MusicDataList.h"
#include "track/Way.h"
#include "track/RoadBuilder.h"
#include "track/RoadFootprint.h"
#include "track/RoadGrid.h"
#include "track/RoadProposer.h"

namespace app {
namespace {

// footprint() uses its result without a test, so an object has to pass here before it is measured.
bool isPiece(engine::GameObject& o) {
    return o.getComponent<Way>() || o.getComponent<Curve>() || o.getComponent<FinishLine>();
}

// Every piece the validator sees is a way, a bend or the finish line (isPiece).
RoadFootprint footprint(engine::GameObject& piece) { return *RoadFootprint::of(piece.transform()); }

// Needs a built road and `beatsUsed` already set. Piece numbers in the report are child positions
// under `parentGo`, which also holds flags and other objects, so they can skip.
void checkRoad(LevelReport& report, RoadBuilder& builder, const std::vector<float>& beats) {
    engine::Transform& root = builder.parentGo->transform();
    std::vector<int> pieces;  // child indices of road pieces
    std::set<std::pair<int, int>> crossings;
    std::vector<std::pair<int, engine::Vector2>> anchors;
    std::multiset<float> coinTimes;
    std::vector<std::pair<float, float>> straights;  // music distance spans with a written mark
    auto indexOf = [&](engine::GameObject* o) {
        for (int i = 0; i < root.childCount(); ++i)
            if (&root.child(i)->gameObject() == o) return i;
        return -1;
    };
    for (int i = 0; i < root.childCount(); ++i) {
        engine::GameObject& o = root.child(i)->gameObject();
        if (auto* flag = o.getComponent<CheckPoint>()) report.flags.push_back(flag->musicDist / road_grid::kUnitsPerSecond);
        report.finishLine = report.finishLine || o.getComponent<FinishLine>();
        // The first and the end way of a loop may overlap. The pair is stored in that order, and
        // the overlap test below asks with the earlier child first.
        if (auto* loop = o.getComponent<CircleWay>())
            crossings.insert({indexOf(loop->firstWay.get()), indexOf(loop->endWay.get())});
        if (!isPiece(o)) continue;
        pieces.push_back(i);
        for (engine::Transform* c : o.transform().children()) {
            engine::GameObject& child = c->gameObject();
            if (auto* coin = child.getComponent<Coin>()) coinTimes.insert(coin->timeLine);
            if (child.getComponent<DriftPoint>()) anchors.push_back({i, child.transform().position().xy()});
        }
        // A mark of 100 covers the distances 97 to 103. A mark of 0 counts as none, and end
        // sections are left out.
        if (auto* way = o.getComponent<Way>(); way && !o.compareTag("endSection") && way->musicCoinMark != 0)
            straights.push_back({way->musicCoinMark - 3, way->musicCoinMark + 3});
    }
    report.coins = static_cast<int>(coinTimes.size());
    // Copied before the matching below erases from the set; the times come out in ascending order.
    report.coinTimes.assign(coinTimes.begin(), coinTimes.end());
    report.coinShare = report.beatsUsed ? static_cast<double>(report.coins) / report.beatsUsed : 0;

    // Each beat uses up one coin, so two beats at the same time need two coins. The match is by
    // exact float value, with no tolerance.
    for (float t : beats) {
        auto it = coinTimes.find(t);
        if (it != coinTimes.end()) {
            coinTimes.erase(it);
            continue;
        }
        float d = road_grid::kUnitsPerSecond * t;
        std::string where = "other";
        // Tested first, because no straight covers these distances either and they would otherwise
        // count as lost to a bend. With spans 97 to 103 and 127 to 133, a lost beat at 120 is
        // "bend" and one at 130 is "other".
        if (d <= road_grid::kFirstPieceMusicDistance) where = "beforeRoad";
        else if (std::none_of(straights.begin(), straights.end(),
                              [d](auto s) { return d >= s.first && d <= s.second; }))
            where = "bend";
        report.beatsLost.push_back({t, where});
    }

    const auto& starsPos = builder.levelWays->starsPos;
    for (float s : starsPos) report.stars.push_back(s / road_grid::kUnitsPerSecond);
    const float total = road_grid::kUnitsPerSecond * builder.levelWays->totalTimeLine;
    // All of it must hold: exactly three positions, the third strictly between the start and the
    // end of the music, and the builder's `starsOnLevel` at 0.
    report.winningStarBuilt = starsPos.size() == 3 && starsPos[2] > 0 && starsPos[2] < total &&
                              builder.starsOnLevel == 0;

    // The stretch between the car and the built road is not a child of the root, so it gets a
    // rectangle of its own, beginning one unit behind the car's start.
    const RoadFootprint opening{-scenes::kRoadHalfWidth, scenes::kCarStart.y - 1, scenes::kRoadHalfWidth, scenes::kRoadStart.y};
    for (size_t i = 0; i < pieces.size(); ++i) {
        RoadFootprint a = footprint(root.child(pieces[i])->gameObject());
        // The first piece joins the opening stretch and is exempt. The -1 stands for that stretch,
        // and judge words it differently.
        if (i > 0 && a.overlaps(opening)) report.overlaps.push_back({-1, pieces[i]});
        // The direct neighbour is left out, since consecutive pieces meet: the piece at position 5
        // is compared with 0 to 3. Writing `j + 1 < i` also keeps the unsigned index from wrapping
        // at 0.
        for (size_t j = 0; j + 1 < i; ++j) {
            if (crossings.count({pieces[j], pieces[i]})) continue;
            if (a.overlaps(footprint(root.child(pieces[j])->gameObject()))) report.overlaps.push_back({pieces[j], pieces[i]});
        }
    }
    for (size_t i = 0; i < anchors.size(); ++i)
        for (size_t j = i + 1; j < anchors.size(); ++j) {
            float d = (anchors[i].second - anchors[j].second).magnitude();
            if (d < PlayerMovement::searchRadius) report.anchorsTooClose.push_back({anchors[i].first, anchors[j].first, d});
        }
    // A section whose first piece follows a bend straight away: the car enters it still swinging.
    for (size_t k = 1; k < pieces.size(); ++k) {
        // Neighbours are taken from `pieces`, not from the child list, so a flag lying between a
        // bend and a section does not hide the bend.
        engine::GameObject& piece = root.child(pieces[k])->gameObject();
        if (piece.compareTag("endSection") && root.child(pieces[k - 1])->gameObject().getComponent<Curve>())
            report.speedupInSwing.push_back(pieces[k]);
    }
}

std::string fixed(double v, int digits) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

void judge(LevelReport& r) {
    auto& p = r.problems;
    // The other fields were never measured on an unbuilt road; going on would add complaints that
    // say nothing about it.
    if (!r.built) {
        p.push_back("the road is not built");
        return;
    }
    if (r.coinShare < kMinCoinShare)
        p.push_back(std::to_string(r.coins) + " coins for " + std::to_string(r.beatsUsed) + " beats (under " +
                    fixed(kMinCoinShare * 100, 0) + "%)");
    if (static_cast<int>(r.flags.size()) < kCheckpointFlags)
        p.push_back("only " + std::to_string(r.flags.size()) + " of " + std::to_string(kCheckpointFlags) + " checkpoint flags");
    if (!r.winningStarBuilt) p.push_back("the winning star is not on the road before the last beat");
    if (!r.finishLine) p.push_back("no finish line");
    for (const auto& o : r.overlaps)
        p.push_back(o.a < 0 ? "piece " + std::to_string(o.b) + " lies on the opening stretch"
                            : "pieces " + std::to_string(o.a) + " and " + std::to_string(o.b) + " overlap");
    for (const auto& a : r.anchorsTooClose)
        p.push_back("the anchors of pieces " + std::to_string(a.a) + " and " + std::to_string(a.b) + " are " +
                    fixed(a.distance, 2) + " apart");
    for (int s : r.speedupInSwing) p.push_back("the speed-up at piece " + std::to_string(s) + " starts in a bend's swing");
    const RunResult& run = r.autopilot;
    // Winning is not enough: a win with two stars is still a problem.
    if (run.outcome != RunOutcome::Won || run.stars < 3)
        p.push_back(std::string("the autopilot ") + outcomeName(run.outcome) + " with " + std::to_string(run.stars) + " stars");
    if (!r.coinsMissed.empty())
        p.push_back("the autopilot missed " + std::to_string(r.coinsMissed.size()) + " coins, the first at " +
                    fixed(r.coinsMissed.front(), 3) + " s");
    // The share is taken of the coins the run collected, not of those on the road. Were the share
    // 0.5, a run with 50 coins would pass with 25 on the beat and fail with 24.
    if (run.coins > 0 && run.timing.within22 < kMinOnBeatShare * run.coins)
        p.push_back("only " + std::to_string(run.timing.within22) + " of " + std::to_string(run.coins) +
                    " coins within 22.5 ms of their beat");
}

}  // namespace

namespace {

// Builds the road (the level's own, or an author's on the level's grid) and plays it.
LevelReport reportRoad(int level, const std::optional<AuthorRoad>& road, engine::PreferenceStore* store) {
    LevelReport report;
    report.level = level;
    // The builder cuts the list it is given: read the entry's own length before it does.
    std::shared_ptr<MusicDataList> music;
    if (road) {
        music = std::make_shared<MusicDataList>();
        // Every entry up to `level` gets the author's beats, so the list is long enough for a
        // lookup by that number.
        music->entries.resize(static_cast<size_t>(level), MusicData::ofBeats("author", road->beats));
    } else {
        music = MusicDataList::load();
    }
    if (const MusicData* entry = music ? music->forLevel(level) : nullptr)
        report.beatsInList = static_cast<int>(entry->musicTimeLines.size());
    {
        // This World ends with the block, and the road with it: whatever is needed later has to be
        // copied into the report before then.
        engine::World world;
        RoadBuilder& builder = scenes::addTrackBuilder(world, level);
        if (music) builder.musicData = music;
        if (road) {
            builder.layoutOverride = road->layoutText;
            builder.beatLimitOverride = static_cast<int>(road->beats.size());
        }
        world.step(1.0f / 60.0f);
        // Tested right after the one step that builds the road; checkRoad and the lines below
        // dereference all three.
        report.built = builder.parentGo && builder.timeLines && builder.levelWays;
        if (report.built) {
            report.beatsUsed = static_cast<int>(builder.timeLines->size());
            std::vector<float> beats;
            for (const auto& t : *builder.timeLines) beats.push_back(t.timeline);
            checkRoad(report, builder, beats);
        }
    }
    if (report.built) {
        LevelRunOptions run;
        run.level = level;
        run.autoplay = true;
        run.startup = false;
        run.preferences = store;
        // The run builds the road anew, so it gets the same layout, beats and limit; otherwise the
        // autopilot would play a different road from the one measured.
        if (road) {
            run.layoutText = road->layoutText;
            run.beats = road->beats;
            run.beatLimit = static_cast<int>(road->beats.size());
            run.stop = road->stop;
        }
        report.autopilot = runLevel(run);
        // A multiset, so each collected beat accounts for one coin only. Float times widen to
        // double without loss, which lets the exact lookup work on equal values.
        std::multiset<double> eaten(report.autopilot.coinBeats.begin(), report.autopilot.coinBeats.end());
        // Coins at or after the third star are not held against the autopilot. Without three stars
        // the limit is 0, and no coin at a positive time counts as missed.
        const float winAt = report.stars.size() == 3 ? report.stars[2] : 0;
        for (float t : report.coinTimes) {
            auto it = eaten.find(t);
            if (it != eaten.end()) eaten.erase(it);
            else if (t < winAt) report.coinsMissed.push_back(t);
        }
    }
    const MusicData* entry = music ? music->forLevel(level) : nullptr;
    // Without a tempo, a first beat or a release there is nothing to measure, and `releasesOnGrid`
    // is left unset instead of reading as 0. The last test also keeps the division below from
    // dividing by zero.
    if (entry && entry->bpm > 0 && !entry->musicTimeLines.empty() && !report.autopilot.idealReleases.empty()) {
        RoadProposerDef grid;
        aimAtEighths(grid, entry->bpm, entry->musicTimeLines.front().timeline);
        int on = 0;
        // onGrid adds 1 for a release inside the window and 0 otherwise: 8 hits in 10 releases
        // give 0.8.
        for (double t : report.autopilot.idealReleases)
            on += onGrid(t, grid.gridSeconds, grid.gridOriginSeconds, grid.gridWindowSeconds);
        report.releasesOnGrid = static_cast<double>(on) / static_cast<double>(report.autopilot.idealReleases.size());
    }
    judge(report);
    return report;
}

}  // namespace

LevelReport reportLevel(int level) { return reportRoad(level, std::nullopt, nullptr); }

LevelReport reportAuthorRoad(const AuthorRoad& road, engine::PreferenceStore& store) {
    return reportRoad(kAuthorRoadLevel, road, &store);
}

}  // namespace app
