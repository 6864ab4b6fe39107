// A press soon after a release: the hold ties nothing until the next pivot ahead is in reach,
// never the pivot just released. Played from the autopilot's record with every press moved to
// two frames after the release before it.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"

namespace {

class EarlyPressTest : public ::testing::Test {
protected:
    EarlyPressTest() { engine::log::setStderrEnabled(false); }
    ~EarlyPressTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

TEST_F(EarlyPressTest, APressRightAfterAReleaseWaitsForTheNextPivot) {
    for (int level : {1, 4, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelRunOptions o;
        o.startup = false;
        o.level = level;
        const RunResult pilot = runLevel(o);
        ASSERT_EQ(pilot.outcome, RunOutcome::Won);
        std::vector<InputMove> early = pilot.moves;
        int moved = 0;
        // The start tap (press and release at the song's 0) stays; each later press comes two
        // frames after the release before it.
        for (size_t i = 3; i < early.size(); ++i) {
            if (early[i].kind != InputMove::Kind::Press || early[i - 1].kind != InputMove::Kind::Release) continue;
            double soon = early[i - 1].songTime + 2.0 / 60.0;
            if (soon < early[i].songTime) {
                early[i].songTime = soon;
                ++moved;
            }
        }
        ASSERT_GT(moved, 10);
        o.inputMoves = early;
        RunResult run = runLevel(o);
        EXPECT_EQ(run.outcome, RunOutcome::Won);
        EXPECT_EQ(run.coins, pilot.coins);
    }
}

}  // namespace
