// The level scene as the window paints it: a swing frame's draw order holds the tether from the
// car to its anchor, and losing the focus pauses the run (pause panel up, time stopped) but
// leaves a paused or ended run alone.
#include <gtest/gtest.h>

#include <optional>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "car/PlayerMovement.h"
#include "car/RunStatus.h"
#include "engine/AppFocus.h"
#include "engine/DrawList.h"
#include "engine/FrameLoop.h"
#include "engine/GameObject.h"
#include "engine/LineRenderer.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "hud/UIManager.h"
#include "run/GameManager.h"

namespace {

class LevelSceneLook : public ::testing::Test {
protected:
    LevelSceneLook() { engine::log::setStderrEnabled(false); }
    ~LevelSceneLook() override { engine::log::setStderrEnabled(true); }
    static LevelRunOptions options() {
        LevelRunOptions o;
        o.startup = false;
        o.autoplay = true;
        o.untilStopped = true;
        o.maxFrames = 60 * 60;
        return o;
    }
    TestDataFolder data;
};

TEST_F(LevelSceneLook, ASwingFrameDrawsTheTetherFromTheCarToItsAnchor) {
    LevelRunOptions o = options();
    bool swung = false;
    o.afterFrame = [&](engine::World& world) {
        PlayerMovement* car = world.findObjectOfType<PlayerMovement>();
        if (car && car->tether().swinging()) {
            swung = true;
            return false;
        }
        return true;
    };
    o.beforeWorldEnds = [&](engine::World& world) {
        ASSERT_TRUE(swung) << "the autopilot never swung";
        PlayerMovement* car = world.findObjectOfType<PlayerMovement>();
        auto* tether = car->gameObject().getComponent<engine::LineRenderer>();
        ASSERT_NE(tether, nullptr);
        bool drawn = false;
        auto list = world.drawList();
        for (const engine::DrawItem* item : list->itemsOf(car->gameObject().id()))
            drawn = drawn || (item->kind == engine::DrawKind::Line && list->pointsOf(*item).size() == 2);
        EXPECT_TRUE(drawn);
        ASSERT_EQ(tether->positionCount(), 2);
        EXPECT_LT(engine::Vector2::distance(tether->position(0).xy(), car->transform().position().xy()), 0.01f);
        EXPECT_GT(engine::Vector2::distance(tether->position(1).xy(), tether->position(0).xy()), 1.0f);
    };
    runLevel(o);
}

TEST_F(LevelSceneLook, LosingTheFocusPausesARunningRunOnly) {
    LevelRunOptions o = options();
    int frame = 0;
    bool checked = false;
    o.afterFrame = [&](engine::World& world) {
        ++frame;
        GameManager* run = GameManager::of(world);
        UIManager* hud = UIManager::of(world);
        if (!run || !hud || frame < 300) return true;
        auto& focus = world.service<engine::AppFocus>();
        EXPECT_GT(engine::Time::timeScale(), 0);
        focus.set(false);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        EXPECT_TRUE(hud->pausePanel->activeInHierarchy());
        // Coming back does not resume by itself: the player presses the panel's button.
        focus.set(true);
        EXPECT_EQ(engine::Time::timeScale(), 0);
        run->ResumeGame();  // counts in, the game held meanwhile
        EXPECT_TRUE(run->countIn().counting());
        EXPECT_FALSE(hud->pausePanel->activeInHierarchy());
        // An ended run is not paused.
        RunStatus::of(world).setOver(true);
        focus.set(false);
        EXPECT_FALSE(hud->pausePanel->activeInHierarchy());
        EXPECT_TRUE(run->countIn().counting());
        checked = true;
        return false;
    };
    runLevel(o);
    EXPECT_TRUE(checked);
}

}  // namespace
