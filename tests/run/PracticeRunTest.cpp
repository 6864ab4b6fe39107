// A practice run: from any flag, at half or three quarters of the speed (song, car and road
// alike, so the coins stay on their beats), the HUD saying so, and nothing it earns kept.
#include <gtest/gtest.h>

#include <string>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "common/ProgressKeys.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PreferenceStore.h"
#include "engine/TextLabel.h"
#include "engine/World.h"
#include "frontend/PracticePicker.h"
#include "hud/UIManager.h"

namespace {

class PracticeRunTest : public ::testing::Test {
protected:
    PracticeRunTest() { engine::log::setStderrEnabled(false); }
    ~PracticeRunTest() override { engine::log::setStderrEnabled(true); }

    static RunResult play(int level, std::optional<LevelRunOptions::Practice> practice) {
        LevelRunOptions o;
        o.startup = false;
        o.level = level;
        o.practice = practice;
        return runLevel(o);
    }
    TestDataFolder data;
};

TEST_F(PracticeRunTest, AtEverySpeedAndFlagTheAutopilotMeetsTheCoinsOnTheirBeats) {
    for (int level : {1, 6, 12}) {
        const RunResult full = play(level, std::nullopt);
        ASSERT_EQ(full.outcome, RunOutcome::Won);
        for (float speed : {1.0f, 0.75f, 0.5f}) {
            for (int flag : {0, 1, 2}) {
                SCOPED_TRACE("level " + std::to_string(level) + " speed " + std::to_string(speed) + " flag " +
                             std::to_string(flag));
                const RunResult r = play(level, LevelRunOptions::Practice{flag, speed});
                EXPECT_TRUE(r.practice);
                EXPECT_EQ(r.outcome, RunOutcome::Won);
                ASSERT_GT(r.coins, 0);
                // From a later flag the coins before it are not on the road ahead.
                if (flag == 0) EXPECT_EQ(r.coins, full.coins);
                if (flag > 0) EXPECT_LT(r.coins, full.coins);
                EXPECT_GE(r.timing.within22, 0.95 * r.coins) << r.timing.within22 << " of " << r.coins;
                // The same song takes 1/speed as many frames.
                if (flag == 0) EXPECT_NEAR(static_cast<double>(r.frames) * speed, static_cast<double>(full.frames), 0.1 * full.frames);
            }
        }
    }
}

TEST_F(PracticeRunTest, APracticeRunKeepsNothingInTheStoreAndTheHudSaysPractice) {
    auto& store = engine::PreferenceStore::get();
    const std::string keys[] = {ProgressKeys::COIN_SAVE,          ProgressKeys::TUTORIAL_LOADED,
                                ProgressKeys::levelStars(2),      ProgressKeys::firstWinLevel(2),
                                ProgressKeys::bestAccuracy(2),    ProgressKeys::bestCombo(2)};
    LevelRunOptions o;
    o.startup = false;
    o.level = 2;
    o.practice = LevelRunOptions::Practice{1, 0.75f};
    std::string hud;
    o.afterFrame = [&hud](engine::World& world) {
        if (UIManager* ui = UIManager::of(world))
            if (auto* label = ui->practiceText.get(); label && label->gameObject().activeInHierarchy()) hud = label->text;
        return true;
    };
    const RunResult r = runLevel(o);
    ASSERT_EQ(r.outcome, RunOutcome::Won);
    ASSERT_GT(r.coins, 0);
    EXPECT_EQ(hud, "PRACTICE 75%");
    for (const std::string& key : keys) EXPECT_FALSE(store.hasKey(key)) << key;
    // A run played again (a replay) stores nothing either.
    o.practice.reset();
    o.replaying = true;
    ASSERT_EQ(runLevel(o).outcome, RunOutcome::Won);
    for (const std::string& key : keys) EXPECT_FALSE(store.hasKey(key)) << key << " (replaying)";
    o.replaying = false;

    // The same run, not practised, keeps them all (so the check above can fail); no practice label.
    o.practice.reset();
    hud.clear();
    ASSERT_EQ(runLevel(o).outcome, RunOutcome::Won);
    EXPECT_EQ(hud, "");
    for (const std::string& key : keys) EXPECT_TRUE(store.hasKey(key)) << key;
}

TEST_F(PracticeRunTest, TheResultPanelOffersPracticeForALevelNotForEndless) {
    for (bool endless : {false, true}) {
        SCOPED_TRACE(endless ? "endless" : "level 4");
        LevelRunOptions o;
        o.startup = false;
        o.level = 4;
        o.endless = endless;
        o.autoplay = false;  // one tap, nobody steers: a crash
        bool offered = false, opened = false;
        o.afterFrame = [&](engine::World& world) {
            engine::GameObject* button = world.find("PracticeButton");
            if (!button || !button->activeInHierarchy()) return true;
            offered = true;
            button->getComponent<engine::ui::Button>()->click();
            PracticePicker* picker = PracticePicker::of(world);
            opened = picker && picker->isOpen() && picker->level == 4;
            return false;
        };
        runLevel(o);
        EXPECT_EQ(offered, !endless);
        EXPECT_EQ(opened, !endless);
    }
}

TEST_F(PracticeRunTest, AFlagPastTheRoadsIsRefused) {
    EXPECT_THROW(play(3, LevelRunOptions::Practice{4, 1.0f}), PracticeError);
}

}  // namespace
