// The result panel as a whole run leaves it: a won level says so and offers the next level (which
// the next button opens); a crash says the run crashed and how far it got, with no way "next".
#include <gtest/gtest.h>

#include <cmath>

#include <string>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/World.h"
#include "frontend/RunChoice.h"
#include "ScopedSetting.h"
#include "hud/LosePanel.h"
#include "hud/ReleaseHistogram.h"
#include "run/GameManager.h"

namespace {

struct PanelSeen {
    bool shown = false;
    std::string top, percent, ribbon, grade, best, releases;
    int releaseBars = 0;
    bool next = false, revive = false, retry = false, home = false, stars = false;
    int levelAfterNext = 0;
};

class RunEndPanelTest : public ::testing::Test {
protected:
    RunEndPanelTest() { engine::log::setStderrEnabled(false); }
    ~RunEndPanelTest() override { engine::log::setStderrEnabled(true); }

    // Plays the run and reads the panel it ended on; with `pressNext`, presses its next button.
    PanelSeen play(LevelRunOptions o, bool pressNext = false) {
        o.startup = false;
        PanelSeen seen;
        o.beforeWorldEnds = [&seen, pressNext](engine::World& world) {
            GameManager* gm = GameManager::of(world);
            LosePanel* panel = gm ? gm->losePanel.get() : nullptr;
            if (!panel) return;
            auto active = [](auto& ref) { return ref && ref->gameObject().activeInHierarchy(); };
            seen.shown = panel->gameObject().activeInHierarchy();
            seen.top = panel->highScoreText->text;
            seen.percent = panel->pointText->text;
            seen.ribbon = panel->ribbonText->text;
            seen.grade = panel->gradeText->text;
            seen.best = panel->bestText->text;
            if (auto* histogram = panel->gameObject().getComponent<ReleaseHistogram>()) {
                seen.releases = histogram->caption->text;
                seen.releaseBars = histogram->barCount();
            }
            seen.next = active(panel->nextBtn);
            seen.revive = active(panel->reviveBtn);
            seen.retry = active(panel->retryBtn);
            seen.home = active(panel->homeBtn);
            seen.stars = panel->starsContent && panel->starsContent->gameObject().activeInHierarchy();
            if (pressNext && seen.next) {
                panel->nextBtn->click();
                seen.levelAfterNext = RunChoice::of(world).currentLevel;
            }
        };
        last = runLevel(o);
        return seen;
    }

    TestDataFolder data;
    engine::LogCapture log;
    RunResult last;
};

TEST_F(RunEndPanelTest, AWonLevelSaysSoAndItsNextButtonOpensTheNextLevel) {
    LevelRunOptions o;
    o.level = 1;
    PanelSeen seen = play(o, true);
    ASSERT_EQ(last.outcome, RunOutcome::Won);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.top, "LEVEL 1");
    EXPECT_EQ(seen.ribbon, "COMPLETE");
    EXPECT_EQ(seen.percent, "100%");
    EXPECT_TRUE(seen.next);
    EXPECT_FALSE(seen.revive);
    EXPECT_TRUE(seen.retry);
    EXPECT_TRUE(seen.home);
    EXPECT_EQ(seen.levelAfterNext, 2);
}

TEST_F(RunEndPanelTest, ItShowsTheRunsGradesAndSaysNewBestOnlyWhenTheRunBeatsTheLevelsBests) {
    LevelRunOptions o;
    o.level = 1;
    PanelSeen first = play(o);
    ASSERT_EQ(last.outcome, RunOutcome::Won);
    // The run's releases up to the winning star (the summary counts a won car's on to the finish).
    const std::string lead = "ACCURACY 100.0%   COMBO ";
    ASSERT_EQ(first.grade.rfind(lead, 0), 0u) << first.grade;
    const std::string combo = first.grade.substr(lead.size());
    EXPECT_GE(std::stoi(combo), 20);
    EXPECT_LE(std::stoi(combo), last.combo);
    EXPECT_EQ(first.best, "NEW BEST ACCURACY AND COMBO");
    EXPECT_EQ(first.releases, "releases  perfect " + combo + "  great 0  good 0  early 0  late 0");
    EXPECT_EQ(first.releaseBars, 1);

    // Every release 60 ms early: good, and no best beaten; the panel names the bests.
    std::vector<InputMove> early = last.moves;
    for (size_t i = 2; i < early.size(); ++i)
        if (early[i].kind == InputMove::Kind::Release) early[i].songTime -= 0.060;
    o.inputMoves = early;
    PanelSeen worse = play(o);
    ASSERT_EQ(last.outcome, RunOutcome::Won);
    EXPECT_EQ(worse.grade, "ACCURACY 40.0%   COMBO " + combo);
    EXPECT_EQ(worse.best, "BEST 100.0%   COMBO " + combo);
    EXPECT_EQ(worse.releaseBars, 1);
    EXPECT_NE(worse.releases.find("good " + combo), std::string::npos);

    ScopedSetting assist("play.assist", "true");
    PanelSeen assisted = play(o);
    EXPECT_EQ(assisted.best, "ASSIST: NO BESTS");
}

TEST_F(RunEndPanelTest, ACrashSaysItCrashedAndHowFarItGot) {
    LevelRunOptions o;
    o.level = 1;
    o.autoplay = false;  // one tap, then nobody steers: the car hits the first bend
    PanelSeen seen = play(o);
    ASSERT_EQ(last.outcome, RunOutcome::Crashed);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.top, "CRASHED");
    EXPECT_EQ(seen.ribbon, "OF THE ROAD");
    EXPECT_EQ(seen.percent, std::to_string(last.percent) + "%");
    EXPECT_TRUE(seen.stars);
    EXPECT_FALSE(seen.next);
    EXPECT_TRUE(seen.retry);
    EXPECT_TRUE(seen.home);
}

TEST_F(RunEndPanelTest, AnEndlessRunHasNoNextButtonNorTheLevelsStars) {
    LevelRunOptions o;
    o.level = 1;
    o.endless = true;  // ends in a crash, and has no level after it
    o.autoplay = false;
    PanelSeen seen = play(o);
    ASSERT_TRUE(seen.shown);
    // No share of a road: the score, and the run's coins and accuracy beside it.
    EXPECT_EQ(seen.percent, std::to_string(last.points));
    EXPECT_EQ(seen.top, std::to_string(last.coins) + " COINS  " + std::to_string(std::lround(last.accuracy)) + "%");
    EXPECT_TRUE(seen.ribbon == "SCORE" || seen.ribbon == "NEW BEST") << seen.ribbon;
    EXPECT_FALSE(seen.next);
    EXPECT_FALSE(seen.stars);
}

}  // namespace
