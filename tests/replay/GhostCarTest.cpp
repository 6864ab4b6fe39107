// The ghost of the best run: where its path puts it at a song time, what the result panel says,
// and in a level run that it drives the best run's path, see-through, while the player's car
// drives its own.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/InputFilePlayer.h"
#include "autoplay/LevelRun.h"
#include "car/PlayerMovement.h"
#include "engine/DrawList.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "replay/GhostCar.h"
#include "replay/ReplayShelf.h"

namespace {

TEST(GhostCar, ThePathPutsItBetweenItsPointsAtTheSongTime) {
    const std::vector<PathPoint> path = {{1.0, 0, 0, 350}, {2.0, 10, 20, 10}, {3.0, 10, 40, 90}};
    struct Case {
        double t;
        float x, y, rotation;
    } cases[] = {
        {0.0, 0, 0, 350},      // before the first point: at it
        {1.5, 5, 10, 0},       // halfway, the heading the short way round
        {2.5, 10, 30, 50},
        {1.25, 2.5, 5, 355},   // back in time after a later look-up
        {9.0, 10, 40, 90},     // past the last: at it
    };
    size_t cursor = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        PathPoint p = GhostCar::placeAt(path, c.t, cursor);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
        EXPECT_NEAR(p.rotation, c.rotation, 1e-3);
    }
    EXPECT_FLOAT_EQ(GhostCar::placeAt({}, 1.0, cursor).x, 0);
}

TEST(GhostCar, TheResultPanelSaysHowFarAheadOrBehindTheBestRun) {
    EXPECT_EQ(aheadOrBehind(60, 57, 80.04, 82.5), "BEST RUN: 3 COINS AHEAD, ACCURACY 2.5% BEHIND");
    EXPECT_EQ(aheadOrBehind(56, 57, 90, 82.5), "BEST RUN: 1 COIN BEHIND, ACCURACY 7.5% AHEAD");
    EXPECT_EQ(aheadOrBehind(57, 57, 82.5, 82.5), "BEST RUN: SAME COINS, SAME ACCURACY");
}

class GhostRaceTest : public ::testing::Test {
protected:
    GhostRaceTest() { engine::log::setStderrEnabled(false); }
    ~GhostRaceTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

TEST_F(GhostRaceTest, TheGhostDrivesTheBestRunSeeThroughBesideThePlayersCar) {
    // The best run kept: the autopilot's, every release 85 ms late (a wider line through the bends).
    LevelRunOptions o;
    o.startup = false;
    o.level = 1;
    const RunResult pilot = runLevel(o);
    std::vector<InputMove> late = pilot.moves;
    for (InputMove& m : late)
        if (m.kind == InputMove::Kind::Release && m.songTime > 0) m.songTime += 0.085;
    o.inputMoves = late;
    const RunResult best = runLevel(o);
    ASSERT_EQ(best.outcome, RunOutcome::Won);
    ASSERT_LT(best.accuracy, pilot.accuracy);
    InputFile replay;
    replay.level = 1;
    replay.date = "2027-01-03T10:00:00";
    replay.summary = nlohmann::json{{"level", 1}, {"mode", "level"}, {"result", "won"}, {"stars", 3},
                                    {"coins", best.coins}, {"accuracy", best.accuracy}}.dump();
    replay.path = best.path;
    replay.moves = late;
    ReplayShelf().keep(replay);

    o.inputMoves.reset();
    o.onWorld = installGhost;
    int framesSeen = 0, framesApart = 0;
    std::string verdict;
    o.afterFrame = [&](engine::World& world) {
        engine::GameObject* ghost = world.find("GhostCar");
        if (!ghost) return true;
        auto* g = ghost->getComponent<GhostCar>();
        size_t cursor = 0;
        const PathPoint want = GhostCar::placeAt(best.path, runSongTime(world), cursor);
        auto drawn = world.drawList()->itemsOf(ghost->id());
        if (drawn.empty()) return true;
        ++framesSeen;
        EXPECT_NEAR(drawn.front()->position.x, want.x, 0.12);  // a frame's drive: drawn at the clock read in the frame
        EXPECT_NEAR(drawn.front()->position.y, want.y, 0.12);
        EXPECT_LT(drawn.front()->color.a, 0.6f);
        if (PlayerMovement* car = PlayerMovement::of(world)) {
            const auto at = car->transform().position();
            if (std::hypot(at.x - want.x, at.y - want.y) > 0.3) ++framesApart;
        }
        if (g->verdict) verdict = g->verdict->text;
        return true;
    };
    const RunResult raced = runLevel(o);
    EXPECT_EQ(raced.outcome, RunOutcome::Won);
    EXPECT_GT(framesSeen, 1000);
    EXPECT_GT(framesApart, 20) << "the ghost never left the player's line";
    // The player (the autopilot) took as many coins, with the better accuracy.
    EXPECT_EQ(verdict, aheadOrBehind(raced.coins, best.coins, raced.accuracy, best.accuracy));
    EXPECT_NE(verdict.find("AHEAD"), std::string::npos) << verdict;

    // Turned off: no ghost.
    ScopedSetting off("play.ghost", "false");
    bool anyGhost = false;
    o.afterFrame = [&](engine::World& world) {
        anyGhost = anyGhost || world.find("GhostCar");
        return true;
    };
    o.maxFrames = 120;
    runLevel(o);
    EXPECT_FALSE(anyGhost);
}

}  // namespace
