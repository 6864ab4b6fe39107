// The HUD's settings button opens the settings panel over the paused level; what the run has read
// already follows it (timing marks), closing it leaves the pause panel to resume from, and the
// pause panel opens the same panel.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "TestSettingsFile.h"
#include "autoplay/LevelRun.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "frontend/SettingsPanel.h"
#include "hud/TimingMarks.h"
#include "hud/UIManager.h"
#include "music/OffsetCalibration.h"
#include "engine/PointerScript.h"
#include "engine/Screen.h"

namespace {

// Drives whole level runs by a frame counter: a callback after each frame clicks buttons by name
// on chosen frames, notes what it finds, and returns false to end the run. The steps build on one
// another, so what one frame opens is looked at on a later one. The expectations wait until
// runLevel has returned and read only the noted values. The fixture holds the data folder,
// settings file and log capture for one test and keeps stderr quiet meanwhile.
class HudSettingsTest : public ::testing::Test {
protected:
    HudSettingsTest() { engine::log::setStderrEnabled(false); }
    ~HudSettingsTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
    TestSettingsFile file;
    engine::LogCapture log;
};

// Clicks the button directly, without a pointer. A missing object is reported by name, but the
// assertion leaves only this helper, so the caller's remaining steps still run. The object must
// carry a Button.
void press(engine::World& world, const char* name) {
    engine::GameObject* go = world.find(name);
    ASSERT_NE(go, nullptr) << name;
    go->getComponent<engine::ui::Button>()->click();
}

// A missing object counts as not shown, as does one that is itself active under an inactive
// parent.
bool shown(engine::World& world, const char* name) {
    engine::GameObject* go = world.find(name);
    return go && go->activeInHierarchy();
}

TEST_F(HudSettingsTest, TheSettingsButtonOpensThePanelOverThePausedLevel) {
    LevelRunOptions o;
    o.startup = false;
    o.autoplay = false;
    o.untilStopped = true;
    o.maxFrames = 400;
    int frame = 0;
    struct Seen {
        bool paused = false, panel = false, pauseBeneath = false, marksOff = false;
        bool closedToPause = false, reopened = false, resumed = false;
    } seen;
    o.afterFrame = [&](engine::World& world) {
        ++frame;
        UIManager* hud = UIManager::of(world);
        // Frames without a HUD still count, so the frame numbers below run from the first
        // callback, not from the HUD's appearance.
        if (!hud) return true;
        if (frame == 90) press(world, "SettingButton");  // the side buttons have slid in
        if (frame == 91) {
            // The three states are read before the presses below change them.
            seen.paused = engine::Time::timeScale() == 0;
            seen.panel = shown(world, "SettingsPanel");
            seen.pauseBeneath = shown(world, "PausePanel");
            press(world, "TimingMarksFlip");
            TimingMarks* marks = world.findObjectOfType<TimingMarks>();
            // Read in the same frame as the flip: the running marks must follow at once, not at
            // the next level.
            seen.marksOff = marks && !marks->showMarks;
            press(world, "SettingsCloseButton");
        }
        if (frame == 92) {
            seen.closedToPause = !shown(world, "SettingsPanel") && shown(world, "PausePanel");
            press(world, "PauseSettingsButton");
        }
        if (frame == 93) {
            seen.reopened = shown(world, "SettingsPanel");
            // The settings panel lies over the pause panel, so it is closed first and the level
            // resumed from beneath it.
            press(world, "SettingsCloseButton");
            press(world, "ResumeButton");
        }
        if (frame == 94) {
            seen.resumed = engine::Time::timeScale() == 1 && !shown(world, "PausePanel");
            return false;
        }
        return true;
    };
    runLevel(o);
    EXPECT_TRUE(seen.paused);
    EXPECT_TRUE(seen.panel);
    EXPECT_TRUE(seen.pauseBeneath);
    EXPECT_TRUE(seen.marksOff);
    EXPECT_TRUE(seen.closedToPause);
    EXPECT_TRUE(seen.reopened);
    EXPECT_TRUE(seen.resumed);
    // The flip must reach the stored setting too, not just the marks of this run.
    EXPECT_FALSE(engine::Settings::get().getBool("hud.timingMarks"));
}

// The calibration opens from the panel over the paused level and takes taps there too (the
// level's clock stands still; the click track's does not).
TEST_F(HudSettingsTest, CalibrateOverThePausedLevelTakesTaps) {
    LevelRunOptions o;
    o.startup = false;
    o.autoplay = false;
    o.untilStopped = true;
    o.maxFrames = 400;
    o.pilotOverride = [](engine::World&, engine::PointerScript& pointer) {
        // The taps go by the engine's frame count, not by the callback counter below. They are 30
        // frames apart, placed between the press that opens the calibration (91) and the reading
        // of the count (200).
        const uint64_t f = engine::Time::frameCount();
        if (f == 130 || f == 160) pointer.hold(1, engine::Screen::size() * 0.5f);
        return false;
    };
    int frame = 0;
    bool playing = false;
    // -1 means no calibration was found, which a count of 0 taps would hide.
    int taps = -1;
    o.afterFrame = [&](engine::World& world) {
        ++frame;
        if (!UIManager::of(world)) return true;
        if (frame == 90) press(world, "SettingButton");
        if (frame == 91) press(world, "CalibrateButton");
        if (frame == 100) {
            auto* calibration = world.findObjectOfType<OffsetCalibration>();
            // Both are checked in one frame: a playing click track proves little unless the
            // level's time scale is 0 at that moment.
            playing = calibration && calibration->clicks->isPlaying() && engine::Time::timeScale() == 0;
        }
        if (frame == 200) {
            auto* calibration = world.findObjectOfType<OffsetCalibration>();
            taps = calibration ? calibration->tapsTaken() : -1;
            return false;
        }
        return true;
    };
    runLevel(o);
    EXPECT_TRUE(playing) << "the click track did not play over the paused level";
    EXPECT_EQ(taps, 2);
}

}  // namespace
