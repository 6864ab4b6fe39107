// Whole runs of the level scene, played through the pointer alone, as `beatsling play --headless`
// plays them: the every-token level 1 won on the beat, in level and endless mode and at a ramped
// speed; a release held too long crashes, and a revive puts the car back so the run can be won;
// no input crashes at the first bend.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <optional>
#include <vector>

#include "TestDataFolder.h"
#include "autoplay/InputFilePlayer.h"
#include "autoplay/LevelRun.h"
#include "car/PlayerMovement.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PointerScript.h"
#include "engine/PreferenceStore.h"
#include "engine/World.h"
#include "engine/headless/HeadlessDriver.h"
#include "engine/headless/HeadlessPlatform.h"
#include "run/GameManager.h"
#include "common/ProgressKeys.h"
#include "common/TagsAndKeys.h"
#include "track/DriftPoint.h"
#include "track/Way.h"

namespace {

using engine::Vector2;

class HeadlessRunTest : public ::testing::Test {
protected:
    HeadlessRunTest() { engine::log::setStderrEnabled(false); }
    ~HeadlessRunTest() override { engine::log::setStderrEnabled(true); }

    static LevelRunOptions options() {
        LevelRunOptions o;
        o.startup = false;  // the test's own data folder
        return o;
    }
    static double onTimeShare(const RunResult& s) {
        return s.coins == 0 ? 0.0 : static_cast<double>(s.coinsOnTime) / s.coins;
    }

    TestDataFolder data;
    engine::LogCapture log;
};

// What a person sees of the road: the bends' anchors in road order, and the straights.
struct RoadView {
    std::vector<DriftPoint*> anchors;
    std::vector<int> anchorPiece;
    std::vector<Vector2> straights;
    std::vector<int> straightPiece;

    static RoadView of(engine::World& world) {
        RoadView v;
        auto roots = world.findGameObjectsWithTag("level");
        if (roots.empty()) return v;
        const auto& pieces = roots.front()->transform().children();
        for (int i = 0; i < static_cast<int>(pieces.size()); ++i) {
            engine::GameObject& piece = pieces[i]->gameObject();
            if (piece.getComponent<Way>()) {
                v.straights.push_back(piece.transform().position().xy());
                v.straightPiece.push_back(i);
            }
            for (DriftPoint* d : piece.getComponentsInChildren<DriftPoint>(true)) {
                v.anchors.push_back(d);
                v.anchorPiece.push_back(i);
            }
        }
        return v;
    }
};

engine::Vector2 screenPointOf(engine::Vector3 world) {
    engine::Camera* cam = engine::Camera::main();
    return cam ? cam->worldToScreenPoint(world).xy() : Vector2{};
}

engine::GameObject* carOf(engine::World& world) {
    auto cars = world.findGameObjectsWithTag(TagsAndKeys::PLAYER);
    return cars.empty() ? nullptr : cars.front();
}

TEST_F(HeadlessRunTest, AutopilotWinsTheEveryTokenLevelWithThreeStarsOnTheBeat) {
    RunResult run = runLevel(options());
    EXPECT_EQ(run.outcome, RunOutcome::Won);
    EXPECT_EQ(run.mode, "level");
    EXPECT_EQ(run.stars, 3);
    EXPECT_EQ(run.percent, 100);
    EXPECT_EQ(run.beats, 69);  // level 1's limit
    EXPECT_GT(run.coins, 40);
    EXPECT_GE(onTimeShare(run), 0.95) << run.coinsOnTime << " of " << run.coins;
    EXPECT_EQ(run.revivesTaken, 0);
    EXPECT_GT(run.songTime, 50);
    // The result is saved for the level; the highest stars only grow.
    EXPECT_EQ(data.store().getInt(std::string(TagsAndKeys::LEVEL_STARS) + "1"), 3);

    // Frame by frame with a fixed step, nothing read from the clock: the same run again.
    RunResult again = runLevel(options());
    EXPECT_EQ(again.frames, run.frames);
    EXPECT_EQ(again.coins, run.coins);
    EXPECT_EQ(again.coinErrorsMs, run.coinErrorsMs);
    EXPECT_EQ(again.points, run.points);
}

TEST_F(HeadlessRunTest, EndlessRunEndsOnlyByACrashStoresTheHighScoreAndSavesNoLevelResult) {
    // Seeded, so each case plays the same songs every time; the seeds give songs of other tempos.
    int best = 0;
    for (uint64_t seed : {1u, 7u, 12u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        LevelRunOptions o = options();
        o.endless = true;
        o.seed = seed;
        // The player stops steering after 40 s: the next bend ends the run (its stars win nothing).
        o.pilotOverride = [](engine::World& world, engine::PointerScript& pointer) {
            const bool stopped = runSongTime(world) > 40;
            if (stopped && pointer.held()) pointer.release();
            return stopped;
        };
        RunResult run = runLevel(o);
        EXPECT_EQ(run.mode, "endless");
        EXPECT_EQ(run.outcome, RunOutcome::Crashed);
        EXPECT_GE(run.stars, 1);
        // Points are whole seconds: a bend within the 41st second ends the run at 40.
        EXPECT_GE(run.points, 40);
        best = std::max(best, run.points);
        EXPECT_EQ(data.store().getInt(TagsAndKeys::HIGH_SCORE), best);
        EXPECT_FALSE(data.store().hasKey(std::string(TagsAndKeys::LEVEL_STARS) + "1"));
        EXPECT_FALSE(data.store().hasKey("first_win_level_1"));
    }
}

TEST_F(HeadlessRunTest, RampedSpeedFromTheStartStillWinsMostlyOnTheBeat) {
    // The first 10 s of a plain run, before any ramped run was made in this process.
    LevelRunOptions plain = options();
    plain.maxFrames = 600;
    const RunResult before = runLevel(plain);
    // 30 ramp steps: 7 x 1.008^30, about 8.9 units a second, the song's pitch raised alike.
    LevelRunOptions o = options();
    o.speedStepsBeforeStart = 30;
    RunResult run = runLevel(o);
    EXPECT_EQ(run.outcome, RunOutcome::Won);
    EXPECT_EQ(run.stars, 3);
    EXPECT_GE(onTimeShare(run), 0.90) << run.coinsOnTime << " of " << run.coins;
    // The ramp is the run's own: the next run in the process starts at the base speed, so it
    // goes as the plain run before did.
    const RunResult after = runLevel(plain);
    EXPECT_EQ(after.coins, before.coins);
    EXPECT_EQ(after.coinErrorsMs, before.coinErrorsMs);
    EXPECT_EQ(after.songTime, before.songTime);
}

TEST_F(HeadlessRunTest, WithoutInputTheCarCrashesAtTheFirstBend) {
    LevelRunOptions o = options();
    o.autoplay = false;
    std::optional<Vector2> firstPivot, lastCar;
    o.pilotOverride = [&](engine::World& world, engine::PointerScript&) {
        if (!firstPivot) {
            RoadView road = RoadView::of(world);
            if (!road.anchors.empty()) firstPivot = road.anchors.front()->transform().position().xy();
        }
        if (engine::GameObject* car = carOf(world)) lastCar = car->transform().position().xy();
        return false;  // the run's one tap still starts the car
    };
    RunResult run = runLevel(o);
    EXPECT_EQ(run.outcome, RunOutcome::Crashed);
    EXPECT_EQ(run.stars, 0);
    EXPECT_LT(run.percent, 20);
    ASSERT_TRUE(firstPivot && lastCar);
    // Into the bend's outer wall, within its 5.408 square of the pivot.
    EXPECT_LT((*lastCar - *firstPivot).magnitude(), 5.408f * std::sqrt(2.0f)) << lastCar->x << ", " << lastCar->y;
}

// Plays like the autopilot up to one bend, holds there until the car has swung far past the
// bend's exit, then lets go; after that (a crash, a revive) the autopilot plays on.
struct LateRelease {
    // Level 1's sixth bend: the run is past a tenth of the song there, so the result panel offers
    // a revive.
    size_t bend = 5;
    int heldFrames = 0;
    bool pressed = false, done = false;
    bool tetherToAnchorDrawn = false;  // in mid-swing, what a person sees
    std::optional<Vector2> revivedAt;
    std::optional<RoadView> road;

    bool operator()(engine::World& world, engine::PointerScript& pointer) {
        GameManager* gm = GameManager::of(world);
        engine::GameObject* car = carOf(world);
        if (!road) road = RoadView::of(world);
        if (gm && gm->revived() && !revivedAt && car) revivedAt = car->transform().position().xy();
        if (done || !car || road->anchors.size() <= bend) return false;
        if (gm && gm->endGame()) {
            done = true;
            if (pressed) pointer.release();
            return false;
        }
        float dist = (car->transform().position().xy() - road->anchors[bend]->transform().position().xy()).magnitude();
        if (!pressed) {
            if (dist > 6) return false;  // the autopilot's stretch
            if (dist <= 3.9f) {
                pointer.press(screenPointOf(car->transform().position()));  // on the road, as the autopilot does
                pressed = true;
            }
            return true;
        }
        if (++heldFrames == 36) {
            const engine::DrawList& seen = engine::headless::renderer(world)->last();
            for (const engine::DrawItem* item : seen.itemsOf(car->id())) {
                auto points = seen.pointsOf(*item);
                if (item->kind == engine::DrawKind::Line && points.size() == 2 &&
                    (points[1].xy() - road->anchors[bend]->transform().position().xy()).magnitude() < 0.01f)
                    tetherToAnchorDrawn = true;
            }
        }
        // About 1.2 s of swing at 0.4 x 7 rad/s: some 190 degrees, far past the bend's exit.
        if (heldFrames == 72) {
            pointer.release();
            done = true;
        }
        return true;
    }
};

TEST_F(HeadlessRunTest, AReleaseHeldTooLongCrashesAndAReviveLetsTheRunBeWon) {
    {
        LevelRunOptions o = options();
        LateRelease late;
        o.pilotOverride = std::ref(late);
        RunResult run = runLevel(o);
        EXPECT_TRUE(late.pressed);
        EXPECT_TRUE(late.tetherToAnchorDrawn);
        EXPECT_EQ(run.outcome, RunOutcome::Crashed);
        EXPECT_EQ(run.stars, 0);
        EXPECT_EQ(run.revivesTaken, 0);
        EXPECT_GE(run.percent, 10);  // a revive is offered
        EXPECT_LT(run.percent, 40);
    }
    LevelRunOptions o = options();
    o.revive = true;
    LateRelease late;
    o.pilotOverride = std::ref(late);
    RunResult run = runLevel(o);
    EXPECT_EQ(run.revivesTaken, 1);
    EXPECT_EQ(run.outcome, RunOutcome::Won);
    EXPECT_EQ(run.stars, 3);
    ASSERT_TRUE(late.revivedAt);
    // Back on the road: one unit back along the road from the centre of a straight before the
    // bend it crashed at.
    ASSERT_TRUE(late.road && late.road->anchors.size() > late.bend);
    bool onStraightBefore = false;
    for (size_t i = 0; i < late.road->straights.size(); ++i)
        if (late.road->straightPiece[i] < late.road->anchorPiece[late.bend] &&
            std::fabs((late.road->straights[i] - *late.revivedAt).magnitude() - 1.0f) < 0.01f)
            onStraightBefore = true;
    EXPECT_TRUE(onStraightBefore) << late.revivedAt->x << ", " << late.revivedAt->y;
}

TEST_F(HeadlessRunTest, ARoadOfOnesOwnPlaysToAClickTrackOfItsBeats) {
    LevelRunOptions o = options();
    o.layoutText = "line, line, right, line, line, star, left, line, line, star, line, right, line, line, star, line, line";
    for (int i = 0; i < 40; ++i) o.beats.push_back(2.0f + 0.5f * static_cast<float>(i));
    RunResult run = runLevel(o);
    EXPECT_EQ(run.outcome, RunOutcome::Won);
    EXPECT_EQ(run.beats, 40);
    EXPECT_GT(run.coins, 10);
    EXPECT_EQ(run.coinsOnTime, run.coins);
    EXPECT_LT(run.beatErrorMs.max, 30);
}

// A run that cannot be won still ends: the car that drives off the road's end is stopped and the
// run ends as a crash with the result panel, long before the frame limit.
TEST_F(HeadlessRunTest, ACarThatLeavesTheRoadEndsTheRunAsACrash) {
    struct Case {
        const char* what;
        const char* layout;
        float beatEvery;
        int beatCount;
    } cases[] = {
        // The beats run out before the third star token: the road ends with its finish line.
        {"winning star cut", "line, line, right, line, star, line, left, line, star, line, line, line, line, star, line",
         0.5f, 14},
        // The tokens run out first and the filler straights fall short of the last beat: no finish.
        {"no finish line", "line, right, line, star, line, left, line, star, line", 1.0f, 20},
    };
    for (const Case& c : cases) {
        LevelRunOptions o = options();
        o.layoutText = c.layout;
        for (int i = 0; i < c.beatCount; ++i) o.beats.push_back(2.0f + c.beatEvery * static_cast<float>(i));
        RunResult run = runLevel(o);
        EXPECT_EQ(run.outcome, RunOutcome::Crashed) << c.what;
        EXPECT_EQ(run.stars, 2) << c.what;
        EXPECT_LT(run.frames, 60u * 60) << c.what;
    }
}

TEST(ClickTrack, TicksOnEachBeatAndLastsPastTheLastOne) {
    auto clip = makeClickTrack("t", {0.5f, 1.0f, 2.25f}, 2);
    ASSERT_TRUE(clip);
    EXPECT_NEAR(clip->length(), 4.25f, 1e-3f);
    const auto& s = clip->samples();
    auto loudNear = [&](float t) {
        size_t at = static_cast<size_t>(t * static_cast<float>(clip->frequency()));
        float peak = 0;
        for (size_t i = at; i < at + 200 && i < s.size(); ++i) peak = std::max(peak, std::fabs(s[i]));
        return peak;
    };
    EXPECT_GT(loudNear(0.5f), 0.1f);
    EXPECT_GT(loudNear(2.25f), 0.1f);
    EXPECT_EQ(loudNear(1.5f), 0.0f);  // silence between the ticks
}

}  // namespace

TEST(CoinTiming, CountsEachCoinAgainstItsOwnBeatWithInclusiveWindows) {
    // Signed errors in ms: song time at the pickup minus the coin's beat.
    CoinTiming t = coinTiming({0, -22.5, 22.5, 22.6, -45, 45.1, 90, -90.1});
    EXPECT_EQ(t.within22, 3);
    EXPECT_EQ(t.within45, 5);
    EXPECT_EQ(t.within90, 7);
    EXPECT_EQ(t.early, 2);
    EXPECT_EQ(t.late, 3);
}
