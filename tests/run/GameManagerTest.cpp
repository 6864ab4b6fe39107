// The run controller: end of run and the result panel, the speed ramp, the endless high score,
// saved stars, the buttons and the one revive per run.
#include <gtest/gtest.h>

#include <cmath>

#include "GameManagerTestScene.h"
#include "engine/PreferenceStore.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "track/LevelWays.h"

namespace {

using GameManagerTest = RunScene;

TEST_F(GameManagerTest, RevivePanelFollowsProgressAndWin) {
    struct Case {
        const char* name;
        float progress;
        bool won;
        bool reviveShown;
        const char* percent;
    };
    const Case cases[] = {
        {"crash at 5%", 0.05f, false, false, "5%"},
        {"crash at 10%", 0.10f, false, true, "10%"},
        {"crash at 73.7% truncates", 0.737f, false, true, "73%"},
        {"progress beyond the end is clamped", 1.3f, false, true, "100%"},
        {"won run", 0.9f, true, false, "100%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        hud()->SetRunPowerBar(c.progress);
        if (c.won) {
            for (int i = 0; i < 3; ++i) gm()->OnFinishOneStar(2, true, true);
        } else {
            gm()->EndGame(false);
        }
        EXPECT_TRUE(gm()->endGame());
        EXPECT_EQ(reviveShown(), c.reviveShown);
        EXPECT_EQ(panel()->pointText->text, c.percent);
        EXPECT_EQ(gm()->cameraFollow->following(), !c.won);
        // The panel opens 2 s of game time later.
        seconds(1.9f);
        EXPECT_FALSE(panelShown());
        seconds(0.2f);
        EXPECT_TRUE(panelShown());
    }
}

TEST_F(GameManagerTest, SecondEndGameDoesNothing) {
    open();
    hud()->SetRunPowerBar(0.5f);
    for (int i = 0; i < 3; ++i) gm()->OnFinishOneStar(2, true, true);
    ASSERT_EQ(panel()->pointText->text, "100%");
    // A crash after the win, then a second crash: neither ends the run again.
    gm()->EndGame(false);
    gm()->EndGame(false);
    EXPECT_EQ(panel()->pointText->text, "100%");
    EXPECT_EQ(eventCount("game_failed"), 1u);
    EXPECT_EQ(log.count("percent 100"), 1u);
}

TEST_F(GameManagerTest, SpeedStepsEveryTenSecondsOfRunningTime) {
    open();
    seconds(5);  // waiting at the start does not count
    EXPECT_EQ(RunPace::of(world).speed, 7.0f);
    startCar();
    auto* music = sound()->music.get();
    seconds(9.9f);
    EXPECT_EQ(RunPace::of(world).speed, 7.0f);
    seconds(0.2f);
    EXPECT_FLOAT_EQ(RunPace::of(world).speed, 7.0f * 1.008f);
    EXPECT_FLOAT_EQ(music->pitch(), 1.008f);
    EXPECT_EQ(log.count("Tang speed"), 1u);

    // 2 s more, then a 30 s pause: neither the ramp nor the song moves while paused.
    seconds(2);
    gm()->PauseGame();
    const float pausedAt = music->time();
    seconds(30);
    EXPECT_EQ(log.count("Tang speed"), 1u);
    EXPECT_EQ(music->time(), pausedAt);
    EXPECT_TRUE(hud()->pausePanel->activeSelf());
    gm()->ResumeGame();
    EXPECT_FALSE(hud()->pausePanel->activeSelf());
    // The count-in holds the song and the ramp until it lets the song go on; the run follows the
    // song from the frame it moved, catching up that frame.
    ASSERT_TRUE(gm()->countIn().counting());
    for (int frame = 0; music->time() == pausedAt; ++frame) {
        ASSERT_LT(frame, 200);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        driver.runFrame();
    }
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 2);
    seconds(7.8f);  // 19.9 s of running time and the frame caught up
    EXPECT_EQ(log.count("Tang speed"), 1u);
    EXPECT_NEAR(music->time(), pausedAt + (7.8f + 1 / 60.0f) * 1.008f, 0.01f);
    seconds(0.3f);
    EXPECT_EQ(log.count("Tang speed"), 2u);

    // Four steps in all: run speed and song pitch have risen together.
    seconds(20);
    EXPECT_EQ(log.count("Tang speed"), 4u);
    EXPECT_NEAR(music->pitch(), 1.0324f, 1e-4f);
    EXPECT_FLOAT_EQ(music->pitch(), std::pow(1.008f, 4));
    EXPECT_FLOAT_EQ(RunPace::of(world).speed, 7.0f * std::pow(1.008f, 4));
}

TEST_F(GameManagerTest, RampStopsAtTheEndAndResumesAfterRevive) {
    open();
    startCar();
    seconds(5);
    gm()->EndGame(false);
    seconds(20);
    EXPECT_EQ(log.count("Tang speed"), 0u);
    gm()->OnCompleteRewardAds(true);
    seconds(5.2f);
    EXPECT_EQ(log.count("Tang speed"), 1u);
}

TEST_F(GameManagerTest, EndlessHighScore) {
    struct Case {
        const char* name;
        PlayType mode;
        int points;
        int storedAfter;
        bool badge;
    };
    const Case cases[] = {
        {"fewer points", PlayType::endless, 49, 50, false},
        {"equal points", PlayType::endless, 50, 50, false},
        {"more points", PlayType::endless, 51, 51, true},
        {"level mode keeps it", PlayType::level, 999, 50, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world.analytics().clear();
        data.store().setInt("highScore", 50);
        open(c.mode, 2);
        gm()->score().setPoint(c.points);
        gm()->EndGame(false);
        EXPECT_EQ(data.store().getInt("highScore"), c.storedAfter);
        EXPECT_EQ(hud()->newHighScoreImage->gameObject().activeSelf(), c.badge);
        EXPECT_EQ(eventCount("new_highscore"), c.badge ? 1u : 0u);
        // Endless runs save no per-level result.
        const bool level = c.mode == PlayType::level;
        EXPECT_EQ(data.store().hasKey("first_win_level_2"), level);
        EXPECT_EQ(eventCount("first_win_level_2"), level ? 1u : 0u);
        EXPECT_EQ(eventCount("game_failed"), 1u);
    }
}

TEST_F(GameManagerTest, FirstEndlessRunSendsItsEventOnce) {
    open(PlayType::endless);
    open(PlayType::endless);
    open(PlayType::level);
    EXPECT_EQ(eventCount("first_endless"), 1u);
    EXPECT_EQ(data.store().getInt("TutorialLoaded"), 1);
    EXPECT_TRUE(log.contains("tutorial = 1"));
}

TEST_F(GameManagerTest, LevelStarsOnlyGrowAndFirstWinIsSentOnce) {
    data.store().setInt("levelStars_3", 2);
    open(PlayType::level, 3);
    gm()->OnFinishOneStar(2, true, true);
    gm()->EndGame(false);
    EXPECT_EQ(data.store().getInt("levelStars_3"), 2);
    EXPECT_EQ(panel()->starsContent->child(0)->gameObject().getComponent<engine::ui::Image>()->sprite.name, "yellow");
    EXPECT_EQ(panel()->starsContent->child(1)->gameObject().getComponent<engine::ui::Image>()->sprite.name, "grey");

    open(PlayType::level, 3);
    for (int i = 0; i < 3; ++i) gm()->OnFinishOneStar(2, true, true);
    EXPECT_EQ(data.store().getInt("levelStars_3"), 3);
    EXPECT_EQ(eventCount("first_win_level_3"), 1u);
    EXPECT_EQ(eventCount("game_failed"), 2u);
}

TEST_F(GameManagerTest, HomeSavesTheStarsSoFarAndGoesToTheMenu) {
    data.store().setInt("levelStars_2", 1);
    open(PlayType::level, 2);
    startCar();
    gm()->OnFinishOneStar(2, true, true);
    gm()->OnFinishOneStar(2, true, true);
    gm()->PauseGame();
    gm()->OnButtonHome();
    EXPECT_EQ(data.store().getInt("levelStars_2"), 2);
    EXPECT_EQ(homes, 1);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_EQ(eventCount("press_button_home"), 1u);
    EXPECT_TRUE(log.contains("press_button_home"));
    // The menu music starts again and the song stops.
    EXPECT_TRUE(sound()->musicBg->isPlaying());
    EXPECT_FALSE(sound()->music->isPlaying());
    // The scene changes after the half-second fade.
    seconds(0.4f);
    EXPECT_EQ(menuLoads, 0);
    seconds(0.2f);
    EXPECT_EQ(menuLoads, 1);
}

TEST_F(GameManagerTest, NextAndRetryReloadTheLevelScene) {
    open(PlayType::level, 4);
    ASSERT_EQ(gm()->currentLevel(), 4);
    engine::Time::setTimeScale(0);
    gm()->OnButtonNext();
    EXPECT_EQ(RunChoice::of(world).currentLevel, 5);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    driver.runFrame();
    EXPECT_EQ(mainLoads, 2);
    EXPECT_EQ(gm()->currentLevel(), 5);  // no check that the level exists

    gm()->OnButtonRetry();
    driver.runFrame();
    EXPECT_EQ(mainLoads, 3);
    EXPECT_EQ(RunChoice::of(world).currentLevel, 5);
    EXPECT_EQ(eventCount("press_button_retry"), 1u);
    // The music player came along from the first load; the copies removed themselves.
    EXPECT_EQ(world.findObjectsOfType<SoundManager>().size(), 1u);
}

TEST_F(GameManagerTest, RewardGrantsOneRevivePerRun) {
    open();
    hud()->SetRunPowerBar(0.5f);
    gm()->EndGame(false);
    seconds(2.1f);
    ASSERT_TRUE(panelShown());

    gm()->OnCompleteRewardAds(false);  // failed or skipped: the run stays ended
    EXPECT_TRUE(gm()->endGame());
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(revives, 0);

    gm()->OnCompleteRewardAds(true);
    EXPECT_FALSE(gm()->endGame());
    EXPECT_TRUE(gm()->revived());
    EXPECT_FALSE(panelShown());
    EXPECT_FALSE(reviveShown());
    EXPECT_TRUE(hud()->tapToGoAfterRevive->activeSelf());
    EXPECT_FALSE(gm()->countingProgress());
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(eventCount("videoads_show"), 1u);

    // A second crash, and a second successful video, grant nothing.
    gm()->EndGame(false);
    seconds(2.1f);
    gm()->OnCompleteRewardAds(true);
    EXPECT_TRUE(gm()->endGame());
    EXPECT_TRUE(panelShown());
    EXPECT_EQ(revives, 1);
    EXPECT_EQ(eventCount("videoads_show"), 1u);
}

TEST_F(GameManagerTest, ReviveButtonAsksTheAdMediator) {
    open();
    seconds(3);  // the mediator's networks load their adverts
    hud()->SetRunPowerBar(0.5f);
    gm()->EndGame(false);
    seconds(2.1f);
    gm()->ContinueGame();
    EXPECT_TRUE(log.contains("press_button_revive"));
    EXPECT_EQ(eventCount("press_button_revive"), 1u);
    ASSERT_TRUE(driver.runUntil([&] { return revives > 0; }, 60 * 60));
    EXPECT_FALSE(gm()->endGame());
    EXPECT_FALSE(panelShown());
}

TEST_F(GameManagerTest, PointsCoinsAndProgressFeed) {
    data.store().setInt("coinSave", 40);
    open();
    EXPECT_EQ(hud()->cointText->text, "40");
    gm()->score().TakeCoin();
    EXPECT_EQ(gm()->score().coin(), 41);
    EXPECT_EQ(data.store().getInt("coinSave"), 41);
    EXPECT_EQ(hud()->cointText->text, "41");
    {
        // Another copy of the game saves coins on the same store meanwhile: both are kept.
        engine::PreferenceStore other;
        other.open(data.store().filePath());
        other.setInt("coinSave", other.getInt("coinSave") + 10);
    }
    gm()->score().TakeCoin();
    EXPECT_EQ(data.store().getInt("coinSave"), 52);
    EXPECT_EQ(hud()->cointText->text, "52");

    // Points count from the car setting off, one a second: the wait before the tap counts none.
    seconds(7.05f);
    EXPECT_EQ(gm()->score().point(), 0);

    // The bar is fed only while the car drives, about once a second, from the song's position.
    EXPECT_EQ(bar()->powerBarTarget, 0.0f);
    startCar();
    seconds(1.1f);
    EXPECT_NEAR(bar()->powerBarTarget, 1.0f / kSongLength, 0.002f);
    seconds(3.4f);
    EXPECT_NEAR(bar()->powerBarTarget, 4.0f / kSongLength, 0.003f);
    EXPECT_EQ(gm()->score().point(), 4);
    engine::Time::setTimeScale(0);  // a pause holds them
    seconds(5);
    EXPECT_EQ(gm()->score().point(), 4);
    engine::Time::setTimeScale(1);
    gm()->PauseGame();
    const float paused = bar()->powerBarTarget;
    engine::Time::setTimeScale(1);  // even with time running, a paused run feeds nothing
    seconds(3);
    EXPECT_EQ(bar()->powerBarTarget, paused);
}

TEST_F(GameManagerTest, StarsCountSendEventsAndPlaceTheBarSlots) {
    open(PlayType::level, 2);
    auto& root = world.createObject("level2");
    auto& marks = root.addComponent<LevelWays>();
    marks.starsPos = {70, 210, 210};
    marks.totalTimeLine = 50;
    gm()->SetStarsOnPowerBar(root);
    EXPECT_FLOAT_EQ(bar()->stars[0]->transform().localPosition().x, -300 * (1 - 0.2f));
    EXPECT_FLOAT_EQ(bar()->stars[1]->transform().localPosition().x, -300 * (1 - 0.6f));
    EXPECT_FLOAT_EQ(bar()->stars[2]->transform().localPosition().x, 0);
    EXPECT_TRUE(bar()->stars[2]->gameObject().activeSelf());

    // Stars credited at a checkpoint start send nothing; stars from the road do.
    gm()->OnFinishOneStar(0, false, false);
    gm()->OnFinishOneStar(2, true, true);
    EXPECT_EQ(gm()->score().starsGet(), 2);
    EXPECT_EQ(eventCount("earn_1start_level_2"), 0u);
    EXPECT_EQ(eventCount("earn_2start_level_2"), 1u);
    EXPECT_TRUE(log.contains("earn_2start_level_2"));
    EXPECT_FALSE(gm()->endGame());
}

TEST_F(GameManagerTest, BackgroundColourMovesToTheChosenColourIn50Frames) {
    open();
    auto* cam = gm()->_camera.get();
    const engine::Color start = cam->backgroundColor;
    gm()->DoChangeColorBg = true;
    gm()->SwitchingColorChangeSection();
    // Called between frames, so the frame waited for is the next one; it and the 49 after it
    // each add a fiftieth of the way.
    EXPECT_EQ(cam->backgroundColor.r, start.r);
    driver.runFrames(25);
    EXPECT_NEAR(cam->backgroundColor.g, (start.g + 0.4f) / 2, 1e-4f);
    driver.runFrames(24);
    EXPECT_GT(std::fabs(cam->backgroundColor.b - 0.6f), 1e-3f);
    driver.runFrames(1);
    EXPECT_NEAR(cam->backgroundColor.r, 0.2f, 1e-4f);
    EXPECT_NEAR(cam->backgroundColor.g, 0.4f, 1e-4f);
    EXPECT_NEAR(cam->backgroundColor.b, 0.6f, 1e-4f);
}

TEST_F(GameManagerTest, FinishLineRestartsTheSongAndTheRunGoesOn) {
    open();
    startCar();
    seconds(4);
    ASSERT_GT(sound()->music->time(), 3.9f);
    ASSERT_TRUE(TrackSeams::get().finishedLevel);
    TrackSeams::get().finishedLevel();
    EXPECT_TRUE(gm()->finishedLevel());
    EXPECT_LT(sound()->music->time(), 0.01f);
    EXPECT_TRUE(sound()->music->isPlaying());
    EXPECT_FALSE(gm()->endGame());
}

}  // namespace
