// A pause in the middle of a run: after it the coins are on their beats as before it. The run is
// the autopilot's moves played from their record, with a two-second pause made at a song time.
#include <gtest/gtest.h>

#include <cmath>

#include "TestDataFolder.h"
#include "autoplay/InputFilePlayer.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "run/GameManager.h"

namespace {

class PauseRunTest : public ::testing::Test {
protected:
    PauseRunTest() { engine::log::setStderrEnabled(false); }
    ~PauseRunTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

TEST_F(PauseRunTest, AfterAPauseTheCoinsAreOnTheirBeatsAsBeforeIt) {
    LevelRunOptions o;
    o.startup = false;
    const RunResult pilot = runLevel(o);
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    for (double pauseAt : {3.0, 4.3, 20.0}) {
        SCOPED_TRACE("pause at " + std::to_string(pauseAt) + " s");
        LevelRunOptions paused = o;
        paused.inputMoves = pilot.moves;
        int pausedFrames = -1;  // not yet
        paused.pilotOverride = [&](engine::World& world, engine::PointerScript&) {
            GameManager* gm = GameManager::of(world);
            if (!gm) return false;
            if (pausedFrames < 0 && runSongPlaying(world) && runSongTime(world) >= pauseAt) {
                gm->PauseGame();
                pausedFrames = 0;
            }
            if (pausedFrames >= 0 && pausedFrames < 120 && ++pausedFrames == 120) gm->ResumeGame();
            return pausedFrames >= 0 && pausedFrames < 120;
        };
        RunResult run = runLevel(paused);
        EXPECT_EQ(pausedFrames, 120);
        EXPECT_EQ(run.outcome, RunOutcome::Won);
        EXPECT_EQ(run.coins, pilot.coins);
        ASSERT_EQ(run.coinErrorsMs.size(), pilot.coinErrorsMs.size());
        for (size_t i = 0; i < run.coinErrorsMs.size(); ++i)
            EXPECT_NEAR(run.coinErrorsMs[i], pilot.coinErrorsMs[i], 1.0) << "coin " << i << " at " << run.coinBeats[i] << " s";
    }
}

}  // namespace
