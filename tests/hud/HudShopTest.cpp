// The HUD's shop button opens the car shop over the level waiting for its start; a press on the
// shop does not start the car, and its back button returns to the waiting level.
#include <gtest/gtest.h>

#include "TestDataFolder.h"
#include "autoplay/LevelRun.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PointerScript.h"
#include "engine/Screen.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "hud/UIManager.h"
#include "run/GameManager.h"

namespace {

class HudShopTest : public ::testing::Test {
protected:
    HudShopTest() { engine::log::setStderrEnabled(false); }
    ~HudShopTest() override { engine::log::setStderrEnabled(true); }
    TestDataFolder data;
    engine::LogCapture log;
};

TEST_F(HudShopTest, TheShopButtonOpensTheCarShopOverTheWaitingLevel) {
    LevelRunOptions o;
    o.startup = false;
    o.autoplay = false;
    o.untilStopped = true;
    o.maxFrames = 400;
    // A tap in the middle of the screen while the shop is open: on the shop, not on the road.
    o.pilotOverride = [](engine::World&, engine::PointerScript& pointer) {
        if (engine::Time::frameCount() == 120) pointer.hold(1, engine::Screen::size() * 0.5f);
        return false;
    };
    int frame = 0;
    bool opened = false, closed = false, startedWhileOpen = false;
    o.afterFrame = [&](engine::World& world) {
        ++frame;
        UIManager* hud = UIManager::of(world);
        GameManager* gm = GameManager::of(world);
        if (!hud || !gm) return true;
        engine::GameObject* panel = world.find("ShopPanel");
        if (frame == 90) hud->b_openShop->click();  // the side buttons have slid in
        if (frame == 91) opened = panel && panel->activeInHierarchy();
        if (frame > 91 && frame < 200 && gm->countingProgress()) startedWhileOpen = true;
        if (frame == 200 && panel) {
            for (auto* b : panel->getComponentsInChildren<engine::ui::Button>())
                if (b->gameObject().name() == "CloseButton") b->click();
        }
        if (frame == 201) {
            closed = world.find("ShopPanel") == nullptr;
            return false;
        }
        return true;
    };
    runLevel(o);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(startedWhileOpen);
    EXPECT_TRUE(closed);
}

}  // namespace
