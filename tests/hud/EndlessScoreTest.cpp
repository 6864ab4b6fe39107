// The endless run's score on the HUD counts with the run's points (it read 0 all run).
#include <gtest/gtest.h>

#include <string>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "hud/UIManager.h"
#include "run/GameManager.h"

namespace {

// Plays an endless level with maxSongSeconds at 12 and copies the HUD's text and the score's
// points just before the world ends, since neither can be read once runLevel has returned.
TEST(EndlessScoreTest, TheHudShowsTheRunsPointsAsTheyCount) {
    engine::log::setStderrEnabled(false);
    TestDataFolder data;
    engine::LogCapture log;
    LevelRunOptions o;
    o.startup = false;
    o.endless = true;
    o.maxSongSeconds = 12;
    std::string shown;
    // Stays -1 if the HUD or the run is not found, so the check for more than 5 points fails
    // first.
    int points = -1;
    o.beforeWorldEnds = [&](engine::World& world) {
        UIManager* hud = UIManager::of(world);
        GameManager* gm = GameManager::of(world);
        if (!hud || !gm || !hud->highScore) return;
        shown = hud->highScore->text;
        points = gm->score().point();
    };
    runLevel(o);
    engine::log::setStderrEnabled(true);
    ASSERT_GT(points, 5);
    EXPECT_EQ(shown, std::to_string(points));
}

}  // namespace
