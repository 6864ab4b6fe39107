// The level's best release accuracy and combo are kept in the store: a run that beats them sets
// them, a worse one leaves them.
#include <gtest/gtest.h>

#include "ScopedSetting.h"
#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "common/ProgressKeys.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"

namespace {

TEST(RunBests, ABetterRunSetsTheLevelsBestsAndAWorseOneLeavesThem) {
    engine::log::setStderrEnabled(false);
    LevelRunOptions o;
    o.startup = false;
    RunResult pilot;
    {
        TestDataFolder scratch;  // the autopilot's moves, recorded where its bests do not count
        pilot = runLevel(o);
    }
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    TestDataFolder data;
    // First a run with every release 60 ms early (graded good), then the autopilot's own.
    std::vector<InputMove> early = pilot.moves;
    for (size_t i = 2; i < early.size(); ++i)
        if (early[i].kind == InputMove::Kind::Release) early[i].songTime -= 0.060;
    LevelRunOptions worse = o;
    worse.inputMoves = early;
    runLevel(worse);
    const int firstTenths = static_cast<int>(data.store().getInt(ProgressKeys::bestAccuracy(1)));
    EXPECT_GT(firstTenths, 0);
    EXPECT_LT(firstTenths, 1000);

    runLevel(o);
    EXPECT_EQ(data.store().getInt(ProgressKeys::bestAccuracy(1)), 1000);
    EXPECT_GE(data.store().getInt(ProgressKeys::bestCombo(1)), 10);

    runLevel(worse);  // worse again: the bests stay
    EXPECT_EQ(data.store().getInt(ProgressKeys::bestAccuracy(1)), 1000);
    engine::log::setStderrEnabled(true);
}

TEST(RunBests, AnAssistedRunIsMarkedGradedWiderAndSetsNoBests) {
    engine::log::setStderrEnabled(false);
    LevelRunOptions o;
    o.startup = false;
    RunResult pilot;
    {
        TestDataFolder scratch;
        pilot = runLevel(o);
    }
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    EXPECT_FALSE(pilot.assist);
    // Every release 60 ms early: good without assist, great with its 1.5x windows (<= 67.5 ms).
    std::vector<InputMove> early = pilot.moves;
    for (size_t i = 2; i < early.size(); ++i)
        if (early[i].kind == InputMove::Kind::Release) early[i].songTime -= 0.060;
    o.inputMoves = early;
    RunResult plain;
    {
        TestDataFolder scratch;
        plain = runLevel(o);
    }
    TestDataFolder data;
    ScopedSetting assist("play.assist", "true");
    const RunResult assisted = runLevel(o);
    EXPECT_TRUE(assisted.assist);
    ASSERT_EQ(assisted.releases.count, plain.releases.count);
    EXPECT_GT(assisted.releases.great, plain.releases.great);
    EXPECT_LT(assisted.releases.good, plain.releases.good);
    EXPECT_GT(assisted.accuracy, plain.accuracy);
    EXPECT_FALSE(data.store().hasKey(ProgressKeys::bestAccuracy(1)));
    EXPECT_FALSE(data.store().hasKey(ProgressKeys::bestCombo(1)));
    engine::log::setStderrEnabled(true);
}

}  // namespace
