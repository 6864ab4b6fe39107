// A won run as the player sees its end: after the winning star the car finishes the road (no
// crash, no crash sound, no burnt car), and every coin the road lays, the one past the winning
// star too, is the run's to take.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "car/CarEvents.h"
#include "car/CarSound.h"
#include "common/TagsAndKeys.h"
#include "engine/AudioSource.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "run/GameManager.h"

namespace {

class WonRunTest : public ::testing::Test {
protected:
    WonRunTest() { engine::log::setStderrEnabled(false); }
    ~WonRunTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
};

TEST_F(WonRunTest, AfterTheWinningStarTheCarFinishesTheRoadWithoutACrash) {
    for (int level : {1, 5, 12}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelRunOptions o;
        o.startup = false;
        o.level = level;
        // On past the result panel, as a person's window stays open: ten seconds after the win.
        o.untilStopped = true;
        o.maxFrames = 60ull * 600;
        int crashes = 0;
        bool crashSound = false;
        bool subscribed = false;
        int framesAfterWin = 0;
        o.afterFrame = [&](engine::World& world) {
            if (!subscribed) {
                if (GameManager* gm = GameManager::of(world)) {
                    CarEvents::of(world).crashed.add(*gm, [&crashes] { ++crashes; });
                    subscribed = true;
                }
            }
            if (CarSound* sound = world.findObjectOfType<CarSound>())
                if (sound->crashAudio && sound->crashAudio->isPlaying()) crashSound = true;
            GameManager* gm = GameManager::of(world);
            if (gm && gm->endGame()) ++framesAfterWin;
            return framesAfterWin < 600;
        };
        RunResult run = runLevel(o);
        ASSERT_EQ(run.outcome, RunOutcome::Won);
        EXPECT_EQ(framesAfterWin, 600);
        EXPECT_EQ(crashes, 0);
        EXPECT_FALSE(crashSound);
    }
}

TEST_F(WonRunTest, TheAutopilotTakesEveryCoinTheRoadLays) {
    for (int level : {1, 7}) {
        SCOPED_TRACE("level " + std::to_string(level));
        LevelRunOptions o;
        o.startup = false;
        o.level = level;
        size_t laid = 0;
        o.afterFrame = [&laid](engine::World& world) {
            // Before the start tap nothing is eaten: the road's coins all stand.
            if (laid == 0) laid = world.findGameObjectsWithTag(TagsAndKeys::COIN).size();
            return true;
        };
        RunResult run = runLevel(o);
        ASSERT_GT(laid, 10u);
        EXPECT_EQ(run.outcome, RunOutcome::Won);
        EXPECT_EQ(static_cast<size_t>(run.coins), laid);
    }
}

TEST_F(WonRunTest, AWonCarThatMeetsAWallStopsUnharmed) {
    // Level 1's winning star lies in a bend: the release after it, held half a second too long,
    // sends the car into the bend's wall.
    LevelRunOptions o;
    o.startup = false;
    const RunResult pilot = runLevel(o);
    ASSERT_EQ(pilot.outcome, RunOutcome::Won);
    ASSERT_EQ(pilot.moves.back().kind, InputMove::Kind::Release);
    std::vector<InputMove> moves = pilot.moves;
    moves.back().songTime += 0.5;
    o.inputMoves = moves;
    int crashes = 0;
    bool subscribed = false;
    o.afterFrame = [&](engine::World& world) {
        if (!subscribed)
            if (GameManager* gm = GameManager::of(world)) {
                CarEvents::of(world).crashed.add(*gm, [&crashes] { ++crashes; });
                subscribed = true;
            }
        return true;
    };
    RunResult run = runLevel(o);
    EXPECT_EQ(run.outcome, RunOutcome::Won);
    EXPECT_EQ(run.stars, 3);
    EXPECT_EQ(crashes, 0);
}

}  // namespace
